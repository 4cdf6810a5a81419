// The start-up sequence: data module, then the contract window, which opens whatever failed.
#include "support/TestSupport.h"

#include "app/Startup.h"
#include "company/Firma_Bilgileri.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

using testing::ScriptedPrompts;
using testing::TestDatabase;

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void aGoodDatabaseStartsTranslatedAndSilent_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("early");
        QTest::newRow("Turkish") << false << "MOTAVEK — Kira Sözleşmesi" << false;
        QTest::newRow("English") << true << "MOTAVEK — Rental Contract" << false;
        QTest::newRow("Turkish, opened early") << false << "MOTAVEK — Kira Sözleşmesi" << true;
        QTest::newRow("English, opened early") << true << "MOTAVEK — Rental Contract" << true;
    }
    void aGoodDatabaseStartsTranslatedAndSilent()
    {
        QFETCH(bool, english);
        QFETCH(QString, caption);
        QFETCH(bool, early);
        ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        data::NewDatabaseOptions o;
        o.english = english;
        TestDatabase db(o);
        const QString program = db.folder() + "/MOTAVEK";
        Startup s = early ? Startup(program, Startup::beginOpening(program)) : Startup(program);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.texts().join('\n')));
        QCOMPARE(s.mainWindow().windowTitle(), caption);
        QVERIFY(s.mainWindow().ADOQuerySozlesme.isActive());
        QVERIFY(s.mainWindow().ADOQuerySozlesme.isEmpty());
        QVERIFY(s.dataModule().ADOQueryFirma_.isActive());
        s.mainWindow().show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.mainWindow()));
    }

    void faultsAreShownAndTheWindowStillOpens_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("messages"); // a part of each error box, in order
        QTest::addColumn<bool>("translated");
        QTest::addColumn<bool>("early"); // the database opened on a thread before the window is made
        for (bool early : {false, true}) {
            const char* how = early ? ", opened early" : "";
            QTest::addRow("missing file%s", how) << "missing" << QStringList{"does not exist", "does not exist"} << false
                                                 << early;
            QTest::addRow("not a database%s", how) << "junk" << QStringList{"not a database", "not a database"} << false
                                                   << early;
            QTest::addRow("missing column%s", how) << "column" << QStringList{"Field 'Pasaport_No' not found"} << true
                                                   << early;
            QTest::addRow("no translation table%s", how)
                << "language" << QStringList{"no such table: Language_Tbl"} << false << early;
            QTest::addRow("an Access file%s", how) << "access" << QStringList{"--import", "--import"} << false << early;
        }
        // in the file's language
        QTest::newRow("read-only file") << "readonly" << QStringList{"yazılamıyor (salt okunur)"} << true << false;
    }
    void faultsAreShownAndTheWindowStillOpens()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, messages);
        QFETCH(bool, translated);
        QFETCH(bool, early);
        ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        TestDatabase db;
        const QString file = db.path();
        if (fault == "missing") {
            QVERIFY(QFile::remove(file));
        } else if (fault == "junk") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(8192, 'j'));
        } else if (fault == "column") {
            db.exec("ALTER TABLE Sozlesme DROP COLUMN Pasaport_No");
        } else if (fault == "access") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2048, '\0'));
        } else if (fault == "language") {
            db.exec("DROP TABLE Language_Tbl");
        }

        // The read-only seam stands for a file the system will not let us write.
        const QString program = db.folder() + "/MOTAVEK";
        auto s = early ? std::make_unique<Startup>(program, Startup::beginOpening(program))
                       : std::make_unique<Startup>(program, [&](TDataModule1& dm) {
                             if (fault == "readonly")
                                 dm.ADOConnection1.setForceReadOnly(true);
                         });

        QCOMPARE(prompts.shown.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i) {
            QVERIFY2(prompts.shown[i].text.contains(messages[i]), qPrintable(prompts.shown[i].text));
            QCOMPARE(prompts.shown[i].icon, ui::Icon::Error);
        }
        QCOMPARE(s->mainWindow().windowTitle() != QStringLiteral("MOTAVEK"), translated);
        s->mainWindow().show();
        QVERIFY(QTest::qWaitForWindowExposed(&s->mainWindow()));
        if (fault == "missing")
            QVERIFY(!QFile::exists(file)); // never made
    }

    // An opening begun for another program file (Qt names the program otherwise) is waited for
    // and left; the named program's database is opened.
    void anOpeningOfAnotherFileIsLeft()
    {
        ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        TestDatabase guessed, named;
        guessed.exec("UPDATE Firma_Bilgisi SET Firma_Adi='Yanlış'");
        named.exec("UPDATE Firma_Bilgisi SET Firma_Adi='Doğru'");
        Startup s(named.folder() + "/MOTAVEK", Startup::beginOpening(guessed.folder() + "/MOTAVEK"));
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.texts().join('\n')));
        QCOMPARE(s.dataModule().ADOQueryFirma_.fieldByName("Firma_Adi").asString(), QStringLiteral("Doğru"));
        QVERIFY(s.mainWindow().ADOQuerySozlesme.isActive());
        // The program guesses its file before Qt can say it; a wrong guess would open nothing early.
        QCOMPARE(Startup::runningProgramFile(), QCoreApplication::applicationFilePath());
    }

    void twoCopiesWorkOnOneFile()
    {
        ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        TestDatabase db;
        Startup a(db.folder() + "/MOTAVEK");
        Startup b(db.folder() + "/MOTAVEK");
        for (Startup* s : {&a, &b}) {
            db::Query& q = s->mainWindow().ADOQuerySozlesme;
            q.append();
            q.fieldByName("Ad").setAsString(s == &a ? "Birinci" : "İkinci");
            q.fieldByName("Surucu_Ad_Soyad").setAsString("Sürücü");
            q.fieldByName("Arac_Plaka").setAsString(s == &a ? "48 A 1" : "48 A 2"); // no clash to ask about
            q.post();
        }
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.texts().join('\n')));
        QCOMPARE(db.scalar("SELECT group_concat(Ad, ',') FROM (SELECT Ad FROM Sozlesme ORDER BY Kimlik)").toString(),
                 QStringLiteral("Birinci,İkinci"));
    }

    // A new database has no company name and no tax rate: at its first start the company
    // window opens by itself, saying why, with the focus in its first box, and what is typed
    // there is what the next contract takes. Never on a file that may only be read, nor where
    // the details are there (a rate of nought is a rate).
    void aNewDatabaseAsksForTheCompanyDetails_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("asks");
        QTest::newRow("the empty company row") << "" << false << true;
        QTest::newRow("no company row") << "DELETE FROM Firma_Bilgisi" << false << true;
        QTest::newRow("a name without a rate") << "UPDATE Firma_Bilgisi SET Firma_Adi='Ege Oto'" << false << true;
        QTest::newRow("a rate without a name") << "UPDATE Firma_Bilgisi SET Vergi_Orani=20" << false << true;
        QTest::newRow("name and rate") << "UPDATE Firma_Bilgisi SET Firma_Adi='Ege Oto', Vergi_Orani=20" << false << false;
        QTest::newRow("name and no tax") << "UPDATE Firma_Bilgisi SET Firma_Adi='Ege Oto', Vergi_Orani=0" << false << false;
        QTest::newRow("a read-only file") << "" << true << false;
    }
    void aNewDatabaseAsksForTheCompanyDetails()
    {
        QFETCH(QString, setup);
        QFETCH(bool, readOnly);
        QFETCH(bool, asks);
        ScriptedPrompts prompts;
        ui::ScopedPrompts scope(prompts);
        TestDatabase db;
        if (!setup.isEmpty())
            db.exec(setup);
        Startup s(db.folder() + "/MOTAVEK", [&](TDataModule1& dm) { dm.ADOConnection1.setForceReadOnly(readOnly); });
        int opened = 0;
        QString focus, note;
        // The company window is modal: it is answered from a timer while it runs.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* form = qobject_cast<TFormFirma_Bilgisi*>(QApplication::activeModalWidget());
            if (!form)
                return;
            watch.stop();
            ++opened;
            QApplication::setActiveWindow(form);
            if (!QTest::qWaitForWindowActive(form))
                qWarning("the company window did not become active");
            focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            note = form->LabelEksik->isVisible() ? form->LabelEksik->text() : QString();
            testing::typeToFocus("Ege Oto Kiralama");
            for (int i = 0; i < 8; ++i) // down to the tax rate
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            testing::typeToFocus("18");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            form->BitBtn3->click();
        });
        watch.start();
        s.askForCompanyDetailsWhenShown();
        s.mainWindow().show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.mainWindow()));
        QTest::qWait(200); // the first frame is painted, and what follows it has run
        QCOMPARE(opened, asks ? 1 : 0);
        s.askForMissingCompanyDetails(); // asked again: only while something is missing
        QCOMPARE(opened, asks ? 1 : 0);
        QCOMPARE(prompts.shown.size(), readOnly ? 1 : 0); // a read-only file is said, once
        if (!asks)
            return;
        QCOMPARE(focus, QStringLiteral("DBEdit1"));
        QVERIFY2(note.contains("KDV oranı"), qPrintable(note));
        QCOMPARE(db.scalar("SELECT Firma_Adi FROM Firma_Bilgisi").toString(), QStringLiteral("Ege Oto Kiralama"));
        QCOMPARE(db.scalar("SELECT Vergi_Orani FROM Firma_Bilgisi").toDouble(), 18.0);
        QCOMPARE(db.scalar("SELECT count(*) FROM Firma_Bilgisi").toInt(), 1);
        // The next contract takes the rate typed.
        s.mainWindow().BitBtn1->click();
        QCOMPARE(s.mainWindow().ADOQuerySozlesme.fieldByName("Vergi_Oran").asFloat(), 18.0);
    }

    // The start-up bench times the real program to its first frame by this line.
    // The real program opens its database before Qt is set up (the resources with the keys of
    // later versions are there already): a key the file lacks is added.
    void theProgramSaysWhenItsWindowIsFirstShownIfAsked()
    {
        TestDatabase db;
        db.exec("DELETE FROM Language_Tbl WHERE Degisken='Tamam'");
        const QString program = db.folder() + "/MOTAVEK";
        QVERIFY(QFile::copy(MOTAVEK_PROGRAM, program));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MOTAVEK_EXIT_WHEN_SHOWN", "1");
        p.setProcessEnvironment(env);
        p.start(program, {});
        QVERIFY2(p.waitForFinished(120000), "the program never showed its window and ended");
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardOutput(), QByteArray("shown\n"));
        QCOMPARE(db.scalar("SELECT Language FROM Language_Tbl WHERE Degisken='Tamam'").toString(), QStringLiteral("Tamam"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
