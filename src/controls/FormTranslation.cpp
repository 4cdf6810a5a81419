#include "FormTranslation.h"

#include "i18n/Translatable.h"
#include "i18n/Translator.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>

namespace ui {

namespace {

void translateChildren(i18n::Translator& tr, QObject* parent)
{
    const auto lookup = [&tr](const QString& key) { return tr.Ceviri_Bul(key); };
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isWindow() && !qobject_cast<QMenu*>(child))
            continue; // another window translates itself; a menu is part of this one
        bool descend = true;
        if (auto* t = dynamic_cast<i18n::Translatable*>(child)) {
            t->translateCaptions(lookup);
            descend = false; // its inner parts are its own business
        } else if (auto* label = qobject_cast<QLabel*>(child)) {
            label->setText(tr.Ceviri_Bul(label->text()));
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            button->setText(tr.Ceviri_Bul(button->text()));
        } else if (auto* tabs = qobject_cast<QTabWidget*>(child)) {
            for (int i = 0; i < tabs->count(); ++i)
                tabs->setTabText(i, tr.Ceviri_Bul(tabs->tabText(i)));
        } else if (auto* menu = qobject_cast<QMenu*>(child)) {
            menu->setTitle(tr.Ceviri_Bul(menu->title()));
        } else if (auto* action = qobject_cast<QAction*>(child)) {
            if (!action->isSeparator())
                action->setText(tr.Ceviri_Bul(action->text()));
        } else if (auto* group = qobject_cast<QGroupBox*>(child)) {
            // A group box is a frame, not a caption; a radio group names itself so.
            if (group->property("radioGroup").toBool())
                group->setTitle(tr.Ceviri_Bul(group->title()));
        }
        // Composite controls (date editors and the like) keep their inner parts untranslated.
        if (descend && !child->property("composite").toBool())
            translateChildren(tr, child);
    }
}

} // namespace

void Form_Cevir(i18n::Translator& translator, QWidget* window)
{
    const i18n::Translator::Pass pass(translator);
    translator.refreshTexts();
    window->setWindowTitle(translator.Ceviri_Bul(window->windowTitle()));
    translateChildren(translator, window);
}

} // namespace ui
