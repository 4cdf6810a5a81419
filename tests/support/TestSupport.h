#pragma once

#include "controls/Prompt.h"
#include "data/NewDatabase.h"
#include "db/DatabaseFile.h"
#include "db/SqlDialect.h"

#include <QApplication>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class QWidget;

namespace db {
class Connection;
}

namespace testing {

// The engine the engine-shared tests (ctest label "engines") run on: SQLite, or PostgreSQL when
// MOTAVEK_TEST_DB=postgresql, on the server MOTAVEK_TEST_PG_URL names (scripts/pg-cluster.sh
// makes one). Throws when the server is asked for without its URL.
db::Engine testEngine();

// An empty database of its own on the test server, dropped when it goes (with whatever
// connections are still on it).
class ServerDatabase {
public:
    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;
    QString url() const { return m_url; }

private:
    QString m_name;
    QString m_url;
};

// A fresh database built from the shipped layout by the new-database path: a file in its own
// temporary folder, or on PostgreSQL (testEngine()) a database of its own on the test server;
// path() is then its URL, and folder() holds a MOTAVEK.ini naming it, so a program started
// there (Startup, TDataModule1) uses the server as a desk does.
class TestDatabase {
public:
    explicit TestDatabase(const data::NewDatabaseOptions& options = {});
    ~TestDatabase();
    QString folder() const { return m_dir.path(); }
    QString path() const { return m_path; }
    // Runs SQL on the file through a connection of its own (not the program's).
    void exec(const QString& sql) const;
    // First column of the first row of `sql`, or an invalid value when there is none.
    QVariant scalar(const QString& sql) const;
    QList<QVariantList> rows(const QString& sql) const;
    // A trigger `name` that refuses each `event` ("INSERT", "DELETE") on `table`, or only where
    // `when` holds (NEW.column or OLD.column), in the engine's own trigger language.
    void refuse(const QString& name, const QString& event, const QString& table, const QString& when = QString()) const;
    void dropRefusal(const QString& name, const QString& table) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerDatabase> m_server;
    QString m_path;
};

// A scratch database without our layout for statement tests: SQLite in memory, or an empty
// database on the test server, reached through the program's own Connection.
class ScratchDatabase {
public:
    ScratchDatabase();
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;
    db::Engine engine() const { return m_server ? db::Engine::PostgreSQL : db::Engine::SQLite; }
    db::Statement prepare(const QString& sql, const QString& context = QString());
    void exec(const QString& sql, const QString& context = QString());
    qint64 lastInsertId() const;

private:
    db::DatabaseFile m_file;
    std::unique_ptr<ServerDatabase> m_server;
    std::unique_ptr<db::Connection> m_connection;
};

// Rows and the first value of `sql` on any database file, through a connection of its own.
QList<QVariantList> rowsIn(const QString& path, const QString& sql);
QVariant scalarIn(const QString& path, const QString& sql);

// Answers message boxes and questions from a script and records what was shown.
class ScriptedPrompts : public ui::PromptService {
public:
    struct Shown {
        QString title;
        QString text;
        ui::Icon icon;
        bool question;
        bool withCancel = false; // a Yes/No/Cancel question
    };
    void message(QWidget* parent, const QString& title, const QString& text, ui::Icon icon) override;
    ui::Answer question(QWidget* parent, const QString& title, const QString& text) override;
    ui::Answer questionWithCancel(QWidget* parent, const QString& title, const QString& text) override;

    // Answers for the next questions, in order; without one a Yes/No question is answered
    // Closed, a Yes/No/Cancel question Cancel.
    QList<ui::Answer> answers;
    QList<Shown> shown;
    // Runs while a message is "on screen" (to check the window state at that moment).
    std::function<void(const Shown&)> onShow;

    QStringList texts() const;
    void clear() { shown.clear(); }
};

// Shows a window and makes it the active one, as the window system does for a window that opens.
inline void showActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// Types text into a widget as key presses, Turkish letters included (QTest::keyClicks knows
// only ASCII).
void typeText(QWidget* widget, const QString& text);
// The same, each key to whatever has the focus at that moment (a grid opens its cell editor on
// the first key, and the rest go there).
void typeToFocus(const QString& text);

// Folder of the shared fixtures, or empty when it is absent (tests then skip: they are not ours to copy).
QString fixturesDir();

// True under CI (CI=true), where every tool scripts/packages.sh installs and every fixture is there.
bool inCi();

} // namespace testing

// A missing tool or fixture: a skip with the message on a developer's machine, a failure in CI,
// so a check never goes quiet there because something was not installed.
#define SKIP_UNLESS_CI(message)                                                                   \
    do {                                                                                          \
        if (testing::inCi())                                                                      \
            QFAIL(message);                                                                       \
        QSKIP(message);                                                                           \
    } while (false)
