#pragma once

#include "app/Startup.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QScopeGuard>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace testing {

// The real contract window over a fresh database, shown offscreen, with scripted prompts and
// a fixed "now".
struct ContractWindow {
    explicit ContractWindow(const data::NewDatabaseOptions& options = {}, const QString& setupSql = QString())
        : db(options), scope(prompts)
    {
        db.exec("UPDATE Firma_Bilgisi SET Vergi_Orani=20, Para_Birimi='TL'");
        if (!setupSql.isEmpty())
            db.exec(setupSql);
        startup = std::make_unique<Startup>(db.folder() + "/MOTAVEK");
        startup->waitForStartChecks(); // the day's backup is there, as a clerk would find it
        w().clock = [this] { return now; };
        w().show();
        QApplication::setActiveWindow(&w());
        waitActive = QTest::qWaitForWindowActive(&w());
    }

    TFormSozlesme& w() { return startup->mainWindow(); }
    // What the program gives every window, for a window opened here rather than by a command.
    ctx::AppContext& context() { return startup->context(); }
    db::Query& q() { return w().ADOQuerySozlesme; }
    QWidget* focus() const { return QApplication::focusWidget(); }
    QString focusName() const { return focus() ? focus()->objectName() : QString(); }

    // Types into the focused control, then Tab.
    void typeTab(const QString& text)
    {
        if (!text.isEmpty())
            typeText(focus(), text);
        QTest::keyClick(focus(), Qt::Key_Tab);
    }
    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // A complete contract written straight through the data set.
    void storeContract(const QString& ad, const QString& plate = QStringLiteral("48 AB 100"))
    {
        q().append();
        q().fieldByName("Ad").setAsString(ad);
        q().fieldByName("Surucu_Ad_Soyad").setAsString(ad + " Sürücü");
        q().fieldByName("Arac_Plaka").setAsString(plate);
        // Contracts stored this way may share a car and a day: its clash question is answered Yes.
        const auto questions = [this] {
            return std::count_if(prompts.shown.begin(), prompts.shown.end(),
                                 [](const ScriptedPrompts::Shown& s) { return s.question; });
        };
        const auto asked = questions();
        prompts.answers.prepend(ui::Answer::Yes);
        const auto unused = qScopeGuard([&] {
            if (questions() == asked)
                prompts.answers.removeFirst();
        });
        q().post();
    }

    TestDatabase db;
    ScriptedPrompts prompts;
    ui::ScopedPrompts scope;
    std::unique_ptr<Startup> startup;
    QDateTime now{QDate(2026, 5, 1), QTime(9, 30, 0)};
    bool waitActive = false;
};

// Runs `f` on the modal window that the next step opens, once it is shown and active; closes the
// window afterwards if `f` left it open (a failed check must not leave it waiting).
template <typename F>
void whenModalShown(F f)
{
    QTimer::singleShot(0, [f] {
        QPointer<QDialog> w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!w)
            return;
        QApplication::setActiveWindow(w);
        if (!QTest::qWaitForWindowActive(w))
            qWarning("the modal window did not become active");
        f(w.data());
        if (w && w->isVisible())
            w->reject();
    });
}

} // namespace testing
