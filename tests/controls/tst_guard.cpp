// The one guard around every handler: which failures reach the error box and with what text.
#include "support/TestSupport.h"

#include "controls/Guard.h"
#include "db/DbError.h"
#include "report/Template.h"

#include <QtTest>
#include <functional>

// The guard catches this one type for every failure the user is told about.
static_assert(std::is_base_of_v<db::UserError, db::DbError>);
static_assert(std::is_base_of_v<db::UserError, db::FileError>);
static_assert(std::is_base_of_v<db::UserError, db::PictureError>);
static_assert(std::is_base_of_v<db::UserError, report::TemplateError>);

using Thrower = std::function<void()>;
// Registers std::function<void()> as a metatype, so it can be a QTest data column.
Q_DECLARE_METATYPE(Thrower)

class TestGuard : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the handler, whether guarded reports that it ran to its end, and the texts
    // shown.
    void showsWhatTheUserIsTold_data()
    {
        QTest::addColumn<Thrower>("handler");
        QTest::addColumn<bool>("ran");
        QTest::addColumn<QStringList>("shown");
        const QString turkish = QStringLiteral("Şirket logosu okunamadı: ğüşiöç İI");
        QTest::newRow("runs to its end") << Thrower([] {}) << true << QStringList();
        // Abort ends the handler with no prompt at all, yet guarded still returns false.
        QTest::newRow("the program's refusal is silent") << Thrower([] { throw db::Abort(); }) << false << QStringList();
        QTest::newRow("database") << Thrower([] { throw db::DbError(QStringLiteral("database is locked")); }) << false
                                  << QStringList{"database is locked"};
        QTest::newRow("file") << Thrower([] { throw db::FileError(QStringLiteral("The list could not be written")); })
                              << false << QStringList{"The list could not be written"};
        QTest::newRow("picture, in Turkish") << Thrower([=] { throw db::PictureError(turkish); }) << false
                                             << QStringList{turkish};
        QTest::newRow("template") << Thrower([] {
            // The template error takes a pattern and its arguments. The shown text has "%1" filled
            // with the file name.
            throw report::TemplateError(QStringLiteral("%1: no such template file"), {QStringLiteral("Sözleşme.frf")});
        }) << false << QStringList{QStringLiteral("Sözleşme.frf: no such template file")};
        QTest::newRow("any other exception, read as UTF-8") << Thrower([=] {
            // toStdString yields UTF-8 bytes. The expected text equals the original, so what()
            // must be decoded as UTF-8 to pass.
            throw std::runtime_error(turkish.toStdString());
        }) << false << QStringList{turkish};
        // A thrown value that is not an exception class still reaches the box, with the generic
        // text.
        QTest::newRow("anything else") << Thrower([] { throw 42; }) << false << QStringList{"Unexpected error"};
    }
    void showsWhatTheUserIsTold()
    {
        QFETCH(Thrower, handler);
        QFETCH(bool, ran);
        QFETCH(QStringList, shown);
        testing::ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        // guarded gets a null parent and returns true only when the handler completed.
        QCOMPARE(ui::guarded(nullptr, handler), ran);
        QCOMPARE(prompts.texts(), shown);
    }
};

QTEST_MAIN(TestGuard)
#include "tst_guard.moc"
