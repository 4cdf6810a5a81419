#include "Translator.h"

#include "Language.h"
#include "Translatable.h"
#include "db/Query.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>

namespace i18n {

QString Translator::Ceviri_Bul(const QString& key)
{
    m_query.close();
    m_query.clearSql();
    m_query.addLine(QStringLiteral("Select * From Language_Tbl"));
    m_query.addLine(QStringLiteral("Where Degisken=:Degisken"));
    m_query.setParam(QStringLiteral("Degisken"), key);
    m_query.open();
    if (m_query.isEmpty())
        return key;
    return m_query.fieldByName(QStringLiteral("Language")).asString();
}

QString Translator::text(const QString& key)
{
    QString found = Ceviri_Bul(key);
    if (found != key)
        return found;
    const QString shipped = shippedTextInUse(key);
    return shipped.isEmpty() ? key : shipped;
}

void Translator::Form_Cevir(QWidget* window)
{
    m_texts.refresh([this](const QString& key) { return Ceviri_Bul(key); });
    window->setWindowTitle(Ceviri_Bul(window->windowTitle()));
    translateChildren(window);
}

void Translator::translateChildren(QObject* parent)
{
    const auto lookup = [this](const QString& key) { return Ceviri_Bul(key); };
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isWindow() && !qobject_cast<QMenu*>(child))
            continue; // another window translates itself; a menu is part of this one
        bool descend = true;
        if (auto* t = dynamic_cast<Translatable*>(child)) {
            t->translateCaptions(lookup);
            descend = false; // its inner parts are its own business
        } else if (auto* label = qobject_cast<QLabel*>(child)) {
            label->setText(Ceviri_Bul(label->text()));
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            button->setText(Ceviri_Bul(button->text()));
        } else if (auto* tabs = qobject_cast<QTabWidget*>(child)) {
            for (int i = 0; i < tabs->count(); ++i)
                tabs->setTabText(i, Ceviri_Bul(tabs->tabText(i)));
        } else if (auto* menu = qobject_cast<QMenu*>(child)) {
            menu->setTitle(Ceviri_Bul(menu->title()));
        } else if (auto* action = qobject_cast<QAction*>(child)) {
            if (!action->isSeparator())
                action->setText(Ceviri_Bul(action->text()));
        } else if (auto* group = qobject_cast<QGroupBox*>(child)) {
            // A group box is a frame, not a caption; a radio group names itself so.
            if (group->property("radioGroup").toBool())
                group->setTitle(Ceviri_Bul(group->title()));
        }
        // Composite controls (date editors and the like) keep their inner parts untranslated.
        if (descend && !child->property("composite").toBool())
            translateChildren(child);
    }
}

} // namespace i18n
