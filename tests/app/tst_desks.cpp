// Desks that share a database server: MOTAVEK.ini beside each program names it. A server that
// cannot be reached is said at once; on the test server (MOTAVEK_TEST_DB=postgresql) two
// program folders store, find and refuse each other's contracts, and each takes its daily copy.
#include "support/TestSupport.h"

#include "app/Startup.h"
#include "controls/DbEdit.h"
#include "data/Backup.h"
#include "data/DatabaseChoice.h"
#include "db/DbError.h"
#include "search/Arac_Ara.h"
#include "search/Kiralayan_Ara.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using testing::ScriptedPrompts;
using testing::TestDatabase;

namespace {

void writeIni(const QString& folder, const QByteArray& text)
{
    QFile f(QDir(folder).filePath(QLatin1String(data::SettingsFileName)));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class TestDesks : public QObject {
    Q_OBJECT

private slots:
    void theIniChoosesTheDatabase_data()
    {
        QTest::addColumn<QByteArray>("ini"); // empty: no file
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("location"); // "" = the file beside the program
        QTest::addColumn<QString>("refusal"); // part of the message when refused
        QTest::newRow("no file") << QByteArray() << false << ""
                                 << "";
        QTest::newRow("other sections") << QByteArray("[Desk]\nName=1\n") << false << ""
                                        << "";
        QTest::newRow("empty url") << QByteArray("[Database]\nUrl=\n") << false << ""
                                   << "";
        QTest::newRow("server") << QByteArray("[Database]\nUrl=postgresql://ofis@10.0.0.5:5432/otofilo\n") << true
                                << "postgresql://ofis@10.0.0.5:5432/otofilo"
                                << "";
        QTest::newRow("names in any case, comments, quotes, CRLF")
            << QByteArray(
                   "; the office server\r\n[DATABASE]\r\n url = \"postgres://ofis@sunucu/otofilo?sslmode=require\"\r\n")
            << true << "postgres://ofis@sunucu/otofilo?sslmode=require"
            << "";
        QTest::newRow("password in the address")
            << QByteArray("[Database]\nUrl=postgresql://ofis:gizli123@sunucu/otofilo\n") << false << ""
            << "holds a password";
        QTest::newRow("password as a parameter")
            << QByteArray("[Database]\nUrl=postgresql://ofis@sunucu/otofilo?password=gizli123\n") << false << ""
            << "holds a password";
        QTest::newRow("another engine") << QByteArray("[Database]\nUrl=mysql://ofis@sunucu/otofilo\n") << false << ""
                                        << "not a PostgreSQL address";
    }
    void theIniChoosesTheDatabase()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, server);
        QFETCH(QString, location);
        QFETCH(QString, refusal);
        QTemporaryDir folder;
        if (!ini.isEmpty())
            writeIni(folder.path(), ini);
        try {
            const data::DatabaseChoice choice =
                data::chooseDatabase(folder.path(), QStringLiteral("OtoFilo_Sozlesme.mdb"));
            QVERIFY2(refusal.isEmpty(), "taken without a word");
            QCOMPARE(choice.server, server);
            QCOMPARE(choice.location,
                     location.isEmpty() ? QDir(folder.path()).filePath("OtoFilo_Sozlesme.mdb") : location);
        } catch (const db::DbError& e) {
            QVERIFY2(!refusal.isEmpty(), qPrintable(e.message()));
            QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
            QVERIFY2(!e.message().contains("gizli123"), qPrintable(e.message())); // a password is never shown
        }
    }

    // No server answers on that port: one message in the shipped Turkish words, naming host and
    // database, and the window opens as with a missing file.
    void anUnreachableServerIsSaidAtOnce()
    {
        ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        QTemporaryDir folder;
        writeIni(folder.path(), "[Database]\nUrl=postgresql://ofis@127.0.0.1:1/otofilo\n");
        Startup s(folder.path() + "/MOTAVEK");
        QVERIFY2(prompts.shown.size() == 1, qPrintable(prompts.texts().join("\n---\n")));
        const QString text = prompts.shown[0].text;
        QVERIFY2(text.contains("postgresql://ofis@127.0.0.1:1/otofilo veritabanına ulaşılamadı"), qPrintable(text));
        QVERIFY(!s.mainWindow().ADOQuerySozlesme.isActive() || s.mainWindow().ADOQuerySozlesme.isEmpty());
        QVERIFY(!QFileInfo::exists(folder.filePath("OtoFilo_Sozlesme.mdb"))); // no file made instead
    }

    void twoDesksShareOneServer()
    {
        if (testing::testEngine() != db::Engine::PostgreSQL)
            QSKIP("runs on the PostgreSQL test server (MOTAVEK_TEST_DB=postgresql, scripts/test.sh)");
        ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        TestDatabase db;
        db.exec("UPDATE Firma_Bilgisi SET Vergi_Orani=20, Para_Birimi='TL'");
        QTemporaryDir deskA, deskB;
        const QByteArray ini = "[Database]\nUrl=" + db.path().toUtf8() + "\n";
        writeIni(deskA.path(), ini);
        writeIni(deskB.path(), ini);
        Startup a(deskA.path() + "/MOTAVEK");
        Startup b(deskB.path() + "/MOTAVEK");
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.texts().join('\n')));
        TFormSozlesme& wa = a.mainWindow();
        TFormSozlesme& wb = b.mainWindow();
        wa.show();
        wb.show();

        // Desk A stores a contract.
        db::Query& qa = wa.ADOQuerySozlesme;
        qa.append();
        qa.fieldByName("TC_Kimlik_No").setAsString("12345678950");
        qa.fieldByName("Ad").setAsString("Ayşe");
        qa.fieldByName("Soyad").setAsString("Yılmaz");
        qa.fieldByName("Surucu_Ad_Soyad").setAsString("Ayşe Yılmaz");
        qa.fieldByName("Arac_Plaka").setAsString("06 ÇĞ 2026");
        qa.post();
        QCOMPARE(db.scalar("SELECT count(*) FROM Sozlesme").toInt(), 1);
        QCOMPARE(db.scalar("SELECT count(*) FROM Kira_Aksesuar").toInt(), 6);

        // Desk B's fill-in finds it by the identity number.
        QApplication::setActiveWindow(&wb);
        wb.BitBtn1->click();
        wb.DBEdit1->setFocus();
        testing::typeText(wb.DBEdit1, "12345678950");
        QTest::keyClick(wb.DBEdit1, Qt::Key_Tab);
        QCOMPARE(wb.ADOQuerySozlesme.fieldByName("Ad").asString(), QStringLiteral("Ayşe"));
        prompts.answers = {ui::Answer::Yes};
        wb.BitBtn5->click(); // cancel that new one (asked: a number was typed)
        prompts.clear();

        // Desk B's searches find it too, typed in other letters' cases.
        {
            TFormKiralayan renters(b.context(), &wb);
            renters.show();
            testing::typeText(renters.findChild<QLineEdit*>("Edit3"), "yIL");
            QCOMPARE(renters.ADOQueryKiralayan.recordCount(), 1);
            QCOMPARE(renters.ADOQueryKiralayan.fieldByName("Ad").asString(), QStringLiteral("Ayşe"));
            TFormArac_Ara vehicles(b.context(), &wb);
            vehicles.show();
            testing::typeText(vehicles.findChild<QLineEdit*>("Edit1"), "06 çğ");
            QCOMPARE(vehicles.ADOQueryArac.recordCount(), 1);
            QCOMPARE(vehicles.ADOQueryArac.fieldByName("Arac_Plaka").asString(), QStringLiteral("06 ÇĞ 2026"));
        }

        // Both desks have contract 1 open; A stores first, B's store is refused and B keeps its typing.
        wb.loadContract(1);
        wa.loadContract(1);
        qa.edit();
        qa.fieldByName("Ad").setAsString("Fatma");
        qa.post();
        wb.ADOQuerySozlesme.edit();
        wb.ADOQuerySozlesme.fieldByName("Ad").setAsString("Zeynep");
        prompts.answers = {ui::Answer::No};
        wb.BitBtn2->click();
        QCOMPARE(prompts.shown.size(), 1);
        QVERIFY2(prompts.shown[0].text.contains("başka bir masada"), qPrintable(prompts.shown[0].text));
        QVERIFY(wb.ADOQuerySozlesme.isEditing());
        QCOMPARE(db.scalar("SELECT Ad FROM Sozlesme WHERE Kimlik=1").toString(), QStringLiteral("Fatma"));
        wb.ADOQuerySozlesme.cancel();

        // Each desk's daily copy is pg_dump's, and pg_restore reads it.
        prompts.clear();
        a.waitForStartChecks();
        b.waitForStartChecks();
        if (QStandardPaths::findExecutable("pg_restore").isEmpty())
            SKIP_UNLESS_CI("pg_restore is missing (package postgresql-client)");
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.texts().join('\n')));
        for (const QString& desk : {deskA.path(), deskB.path()}) {
            const QStringList dumps = QDir(desk + "/Yedek").entryList({"OtoFilo_Sozlesme-*.dump"}, QDir::Files);
            QCOMPARE(dumps.size(), 1);
            const QString dump = desk + "/Yedek/" + dumps[0];
            QCOMPARE(QFileInfo(dump).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
            QProcess list;
            list.start("pg_restore", {"--list", dump});
            QVERIFY(list.waitForFinished(30000));
            QCOMPARE(list.exitCode(), 0);
            QVERIFY(list.readAllStandardOutput().contains("TABLE DATA public sozlesme"));
        }
    }
};

QTEST_MAIN(TestDesks)
#include "tst_desks.moc"
