/*
 * Runs the desktop-entry script in a child bash with XDG_DATA_HOME pointed into a temporary
 * folder, then checks what the script left there. It looks for the entry file with no leftover
 * partial file and for icons at three sizes, and it unescapes the Exec and Path values back to the
 * program folder. Each data row picks a folder name, from a plain one to one full of characters
 * the Exec key must escape. A separate test checks the icon the program window uses.
 */
#include "app/Startup.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The set-up's menu item: written by scripts/desktop-entry.sh, read back as a desktop would.
class TestDesktopEntry : public QObject {
    Q_OBJECT
private slots:
    void entryStartsTheProgramInItsOwnFolder_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::newRow("plain") << "dist";
        QTest::newRow("spaces and Turkish letters") << "Kira Ofisi/Şube 2/dist";
        // Holds a dollar sign, backquote, double quote, percent sign and backslash; the percent
        // sign must come back through the doubled "%%" that the test undoes below.
        QTest::newRow("characters the Exec key must escape") << "a$b`c\"d%e\\f/dist";
    }
    void entryStartsTheProgramInItsOwnFolder()
    {
        QFETCH(QString, folderName);
        QTemporaryDir tmp;
        const QString dist = tmp.filePath(folderName);
        QVERIFY(QDir().mkpath(dist));
        const QString data = tmp.filePath("share");

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", data);
        p.setProcessEnvironment(env);
        p.start("bash", {MOTAVEK_SOURCE_DIR "/scripts/desktop-entry.sh", dist});
        QVERIFY(p.waitForFinished(60000));
        // A failing script's standard error becomes the failure message.
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());

        const QString entry = data + "/applications/motavek.desktop";
        QVERIFY(QFile::exists(entry));
        // A leftover ".part" file would mean the entry was written but never moved into place.
        QVERIFY(!QFile::exists(entry + ".part"));
        for (int size : {16, 48, 256}) {
            const QImage icon(QString("%1/icons/hicolor/%2x%2/apps/motavek.png").arg(data).arg(size));
            QCOMPARE(icon.size(), QSize(size, size));
        }

        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        // This check runs only where desktop-file-validate is installed; otherwise the reads below
        // stand alone. It fails on a nonzero exit or on any "error" in either output stream.
        if (!validator.isEmpty()) {
            QProcess v;
            v.start(validator, {entry});
            QVERIFY(v.waitForFinished(30000));
            const QByteArray out = v.readAllStandardOutput() + v.readAllStandardError();
            QVERIFY2(v.exitCode() == 0 && !out.contains("error"), out.constData());
        }

        // Undo the two escapings the way a desktop reads them: the string value, then the quoted argument.
        QFile f(entry);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString exec, path, icon;
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
            if (line.startsWith("Exec="))
                exec = line.mid(5);
            else if (line.startsWith("Path="))
                path = line.mid(5);
            else if (line.startsWith("Icon="))
                icon = line.mid(5);
        }
        // Drops each backslash and keeps the character after it, while a lone trailing backslash
        // stays. For example, a backslash followed by "$b" becomes "$b".
        auto unescapeString = [](const QString& s) {
            QString out;
            for (int i = 0; i < s.size(); ++i)
                out += (s[i] == '\\' && i + 1 < s.size()) ? s[++i] : s[i];
            return out;
        };
        QCOMPARE(unescapeString(path), dist);
        QString arg = unescapeString(exec);
        QVERIFY2(arg.startsWith('"') && arg.endsWith('"'), qPrintable(arg));
        // Strips the surrounding quotes, undoes the argument-level escaping, then turns "%%" into
        // "%", so "a%%e" reads "a%e".
        arg = unescapeString(arg.mid(1, arg.size() - 2)).replace("%%", "%");
        QCOMPARE(arg, dist + "/MOTAVEK");
        QCOMPARE(icon, QString("motavek"));
    }

    void programWindowCarriesTheIcon()
    {
        const QIcon icon = Startup::programIcon();
        QVERIFY(!icon.isNull());
        // Each requested size must come back exactly, so the icon must provide 16, 32, 48 and 256
        // pixel pixmaps.
        for (int size : {16, 32, 48, 256})
            QCOMPARE(icon.pixmap(size, size).size(), QSize(size, size));
    }
};

QTEST_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
