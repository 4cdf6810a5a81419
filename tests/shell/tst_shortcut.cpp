/*
 * Tests the shortcut writer shell::Kisayol_Olustur against a FakeHome, which points HOME and the
 * XDG variables at a temporary folder and writes a user-dirs file naming the desktop. One test
 * checks that a desktop link reads back through lnkinfo when that tool is installed. Others check
 * that repeated calls leave one byte-identical link, that location codes without a folder, or with
 * a missing desktop, write no file, and that code 4 reaches the documents folder. The last checks
 * that building the contract window writes the desktop link. FakeHome::files lists whatever a call
 * left behind.
 */
#include "support/TestSupport.h"
#include "support/ContractWindow.h"
#include "shell/Kisayol.h"
#include "shell/ShellLink.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// A home folder of its own whose user-directories file names the desktop `desktopName`.
struct FakeHome {
    // Sets environment variables for the whole process, so the most recently made FakeHome decides
    // where the shortcut code looks; nothing restores the variables when it is destroyed.
    explicit FakeHome(const QString& desktopName, bool makeDesktop = true)
    {
        home = dir.path() + "/home";
        QDir().mkpath(home + "/.config");
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
        qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
        QFile f(home + "/.config/user-dirs.dirs");
        f.open(QIODevice::WriteOnly);
        // Both paths use $HOME, so the reader must expand it against the HOME set above; the
        // documents folder is always "Belgeler", which otherCodesReachTheirFolders relies on.
        f.write(QString("XDG_DESKTOP_DIR=\"$HOME/%1\"\nXDG_DOCUMENTS_DIR=\"$HOME/Belgeler\"\n").arg(desktopName).toUtf8());
        f.close();
        desktop = home + "/" + desktopName;
        // With makeDesktop false, the user-dirs file names a desktop that does not exist.
        if (makeDesktop)
            QDir().mkpath(desktop);
    }
    // Every file under the home folder but the user-directories file.
    QStringList files() const
    {
        QStringList out;
        // Hidden is included so files under .config or .local are listed too; paths come back
        // relative to home, e.g. "Desktop/MOTAVEK.lnk".
        QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (!f.endsWith("user-dirs.dirs"))
                out << QDir(home).relativeFilePath(f);
        }
        return out;
    }
    QTemporaryDir dir;
    QString home;
    QString desktop;
};

static QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What lnkinfo, an independent reader of the format, says of a link file.
static QString lnkinfo(const QString& path)
{
    const QString tool = QStandardPaths::findExecutable("lnkinfo");
    // An empty result means the tool is not installed, and the caller skips on that.
    if (tool.isEmpty())
        return QString();
    QProcess p;
    p.start(tool, {path});
    // Output from both channels is joined, so an error message from the reader is caught by the
    // caller's "Error" check.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

class TestShortcut : public QObject {
    Q_OBJECT
private slots:
    void desktopLinkIsReadByAnotherReader_data()
    {
        QTest::addColumn<QString>("programFolder");
        QTest::newRow("plain") << "/opt/motavek";
        // A path with Turkish letters checks that the link's stored local path matches the target
        // exactly.
        QTest::newRow("turkish letters") << "/home/ofis/Şube İzmir/motavek";
    }
    void desktopLinkIsReadByAnotherReader()
    {
        QFETCH(QString, programFolder);
        FakeHome home("Masaüstü");
        const QString target = shell::programFile(programFolder);
        QCOMPARE(target, programFolder + "/MOTAVEK");
        shell::Kisayol_Olustur(target, 0);
        const QString link = home.desktop + "/MOTAVEK.lnk";
        // On failure the message lists every file that was written, which shows where the link
        // landed instead.
        QVERIFY2(QFile::exists(link), qPrintable(home.files().join(", ")));

        const QString info = lnkinfo(link);
        if (info.isEmpty())
            SKIP_UNLESS_CI("lnkinfo (package liblnk-utils) is not installed");
        QVERIFY2(!info.contains("Error", Qt::CaseInsensitive), qPrintable(info));
        // The Local path line must equal the whole target followed by a line end, so a truncated
        // or altered path fails.
        QVERIFY2(info.contains(QRegularExpression("Local path\\s*:\\s*" + QRegularExpression::escape(target) + "\\s*\\n")),
                 qPrintable(info));
    }

    void rewrittenAtEveryStartAsOneIdenticalFile()
    {
        FakeHome home("Desktop");
        // A real file is written at the target here, so the link points at an existing file.
        const QString target = shell::programFile(home.dir.path());
        QFile exe(target);
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.write("program");
        exe.close();

        shell::Kisayol_Olustur(target, 0);
        const QByteArray first = readAll(home.desktop + "/MOTAVEK.lnk");
        QVERIFY(!first.isEmpty());
        QFile::remove(home.desktop + "/MOTAVEK.lnk");
        shell::Kisayol_Olustur(target, 0); // a deleted shortcut comes back
        // The third call finds the link already there and must rewrite it to the same bytes;
        // files() then confirms no second or temporary file was left.
        shell::Kisayol_Olustur(target, 0);
        QCOMPARE(readAll(home.desktop + "/MOTAVEK.lnk"), first);
        QCOMPARE(home.files(), QStringList{"Desktop/MOTAVEK.lnk"});
    }

    void foldersWithoutAnEquivalentOrMissingWriteNothing_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<bool>("makeDesktop");
        // Code 0 is the desktop; here the user-dirs file names a desktop that is not created.
        QTest::newRow("desktop named but missing") << 0 << false;
        QTest::newRow("quick launch") << 1 << true;
        QTest::newRow("send-to") << 2 << true;
        // For codes 1, 2, 7, 8 and 255, no file may appear anywhere under home.
        QTest::newRow("favourites") << 7 << true;
        QTest::newRow("code 8") << 8 << true;
        QTest::newRow("code 255") << 255 << true;
    }
    void foldersWithoutAnEquivalentOrMissingWriteNothing()
    {
        QFETCH(int, location);
        QFETCH(bool, makeDesktop);
        FakeHome home("Desktop", makeDesktop);
        // These folders are created so that a write into any of them would show up in files().
        QDir().mkpath(home.home + "/Belgeler");
        QDir().mkpath(home.home + "/.local/share/applications");
        QDir().mkpath(home.home + "/.config/autostart");
        shell::Kisayol_Olustur("/opt/motavek/MOTAVEK", quint8(location));
        QCOMPARE(home.files(), QStringList());
        QCOMPARE(QFileInfo::exists(home.desktop), makeDesktop); // a missing desktop is not made
    }

    void otherCodesReachTheirFolders()
    {
        FakeHome home("Desktop");
        QDir().mkpath(home.home + "/Belgeler");
        // Code 4 goes to the documents folder named in the user-dirs file.
        shell::Kisayol_Olustur("/opt/motavek/MOTAVEK", 4);
        QCOMPARE(home.files(), QStringList{"Belgeler/MOTAVEK.lnk"});
    }

    // The contract window writes it when it is made, pointing at MOTAVEK in the program's folder
    // whatever this test program is called.
    void contractWindowWritesTheDesktopShortcut()
    {
        FakeHome home("Desktop");
        testing::ContractWindow cw;
        const QString link = home.desktop + "/MOTAVEK.lnk";
        QVERIFY(QFile::exists(link));
        // The link's bytes must equal what shellLinkBytes makes for MOTAVEK in the database
        // folder, the same folder Startup is given.
        QCOMPARE(readAll(link), shell::shellLinkBytes(cw.db.folder() + "/MOTAVEK"));
        // Writing the shortcut must not raise any prompt.
        QVERIFY(cw.prompts.shown.isEmpty());
    }
};

QTEST_MAIN(TestShortcut)
#include "tst_shortcut.moc"
