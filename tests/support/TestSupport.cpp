#include "TestSupport.h"

#include "data/DatabaseChoice.h"
#include "db/Connection.h"
#include "db/DatabaseFile.h"
#include "db/DbError.h"
#include "db/Statement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QWidget>

namespace testing {

db::Engine testEngine()
{
    // Trimmed and lowercased first, so " PostgreSQL " counts as "postgresql"; an unset or empty
    // variable means SQLite.
    const QByteArray chosen = qgetenv("MOTAVEK_TEST_DB").trimmed().toLower();
    if (chosen.isEmpty() || chosen == "sqlite")
        return db::Engine::SQLite;
    // Any other spelling, such as "pg", throws rather than quietly running on SQLite.
    if (chosen != "postgresql")
        throw db::DbError(
            QStringLiteral("MOTAVEK_TEST_DB is \"%1\"; it may be sqlite or postgresql").arg(QString::fromUtf8(chosen)));
    if (qEnvironmentVariableIsEmpty("MOTAVEK_TEST_PG_URL"))
        throw db::DbError(QStringLiteral("MOTAVEK_TEST_DB=postgresql needs the server's URL in MOTAVEK_TEST_PG_URL "
                                         "(scripts/pg-cluster.sh start DIR writes one to DIR/url)"));
    return db::Engine::PostgreSQL;
}

namespace {

// Runs `sql` on the test server's own database (where databases are made and dropped).
void onTestServer(const QString& sql)
{
    db::Connection admin(QStringLiteral("test server"));
    admin.setDatabasePath(qEnvironmentVariable("MOTAVEK_TEST_PG_URL"));
    admin.execute(sql);
}

} // namespace

ServerDatabase::ServerDatabase()
{
    // Called only for its throw, so a missing setting is reported before any connection is tried.
    testEngine(); // says what is missing
    // Unique among tests running side by side (ctest -j) and runs that left one behind.
    static int made = 0;
    // Process id, a per-process counter and 24 random bits as six hex digits, e.g.
    // motavek_test_4321_1_00a3f2, so neither parallel tests nor a database left by an earlier run
    // collide.
    m_name = QStringLiteral("motavek_test_%1_%2_%3")
                 .arg(QCoreApplication::applicationPid())
                 .arg(++made)
                 .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
    onTestServer(QStringLiteral("CREATE DATABASE %1").arg(m_name));
    // The database's URL is the server URL with its path replaced by the new name.
    QUrl url(qEnvironmentVariable("MOTAVEK_TEST_PG_URL"));
    url.setPath(QLatin1Char('/') + m_name);
    m_url = url.toString();
}

ServerDatabase::~ServerDatabase()
{
    // A destructor must not throw, so a failed drop is only warned about; FORCE ends connections
    // still open on it.
    try {
        onTestServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (const db::DbError& e) {
        qWarning("test database %s was not dropped: %s", qPrintable(m_name), qPrintable(e.message()));
    }
}

TestDatabase::TestDatabase(const data::NewDatabaseOptions& options)
{
    // The folder m_dir is made in both cases; on the server it holds only the settings file
    // written below.
    if (testEngine() == db::Engine::PostgreSQL) {
        m_server = std::make_unique<ServerDatabase>();
        m_path = m_server->url();
    } else {
        m_path = m_dir.filePath(QStringLiteral("OtoFilo_Sozlesme.mdb"));
    }
    // The layout is built on the path either way: a file path for SQLite, the database URL for the
    // server.
    data::createNewDatabase(m_path, options);
    if (m_server) {
        // The program in this folder finds the server as an office's desk does.
        QFile ini(m_dir.filePath(QLatin1String(data::SettingsFileName)));
        // A failed open or a failed write both throw, so a test never starts without the settings
        // that point to the server.
        if (!ini.open(QIODevice::WriteOnly) || ini.write("[Database]\nUrl=" + m_path.toUtf8() + "\n") < 0)
            throw db::DbError(QStringLiteral("test: cannot write %1").arg(ini.fileName()));
    }
}

TestDatabase::~TestDatabase() = default;

ScratchDatabase::ScratchDatabase()
{
    // On SQLite m_server and m_connection stay null, which is what engine(), prepare(), exec() and
    // lastInsertId() test to choose the in-memory file.
    if (testEngine() == db::Engine::SQLite) {
        m_file = db::DatabaseFile(QStringLiteral(":memory:"), db::DatabaseFile::Mode::ReadWrite);
        return;
    }
    m_server = std::make_unique<ServerDatabase>();
    m_connection = std::make_unique<db::Connection>(QStringLiteral("scratch"));
    m_connection->setDatabasePath(m_server->url());
    m_connection->open();
}

ScratchDatabase::~ScratchDatabase()
{
    // Closed explicitly so the connection is gone before m_server's destructor drops the database
    // under it.
    m_connection.reset(); // before its database is dropped
}

db::Statement ScratchDatabase::prepare(const QString& sql, const QString& context)
{
    if (m_connection)
        return db::Statement(*m_connection, sql, context);
    return db::Statement(m_file.handle(), sql, context);
}

void ScratchDatabase::exec(const QString& sql, const QString& context)
{
    if (m_connection)
        return m_connection->execute(sql, context);
    db::exec(m_file.handle(), sql, context);
}

qint64 ScratchDatabase::lastInsertId() const
{
    return m_connection ? m_connection->lastInsertId() : m_file.lastInsertId();
}

namespace {
db::DatabaseFile openRaw(const QString& path)
{
    db::DatabaseFile file(path, db::DatabaseFile::Mode::ReadWrite, QStringLiteral("test: cannot open %1").arg(path));
    // Lets a fixture's connection wait out a lock held by another connection on the same file
    // instead of failing at once.
    file.setBusyTimeout(5000);
    return file;
}
} // namespace

namespace {
// Fixtures give contract numbers by hand, as an import of old contracts does. SQLite's next
// number is past the highest one stored; a server's identity ignores keys given by hand, so it is
// moved past them here (as a restore of a dump does), or the program's next store would collide.
void followKeysGivenByHand(db::Connection& server)
{
    // Every identity column in the public schema, collected first so the statement is finished
    // before the setval calls run on the same connection.
    db::Statement identities(server, QStringLiteral("SELECT table_name, column_name FROM information_schema.columns"
                                                    " WHERE table_schema='public' AND is_identity='YES'"));
    QList<QPair<QString, QString>> keys;
    while (identities.step())
        keys.append({identities.value(0).toString(), identities.value(1).toString()});
    // Moves each sequence to the column's highest value: keys 1 to 7 given by hand leave it at 7,
    // so the next insert gets 8. An empty table yields no row from the subquery, so its sequence
    // is not touched.
    for (const auto& [table, column] : std::as_const(keys))
        server.execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), m) FROM"
                                      " (SELECT max(%2) AS m FROM %1) AS highest WHERE m IS NOT NULL")
                           .arg(table, column));
}
} // namespace

void TestDatabase::exec(const QString& sql) const
{
    try {
        // On the server each statement is run by itself, so table definitions can be translated
        // and the others passed through.
        if (db::SqlDialect::engineOf(m_path) == db::Engine::PostgreSQL) {
            db::Connection connection(QStringLiteral("test"));
            connection.setDatabasePath(m_path);
            // Tables and columns a fixture makes are written as the program's own are on the
            // server (the layout's types, the names' spelling kept).
            static const QRegularExpression ddl(QStringLiteral(R"(^\s*(CREATE|ALTER)\s+TABLE\b)"),
                                                QRegularExpression::CaseInsensitiveOption);
            for (const QString& one : db::SqlDialect::splitStatements(sql)) {
                const auto m = ddl.match(one);
                // The trailing semicolon is cut only from the copy handed to the translators;
                // statements that are not table definitions are executed as split.
                QString statement = one.trimmed();
                if (statement.endsWith(QLatin1Char(';')))
                    statement.chop(1);
                if (!m.hasMatch())
                    connection.execute(one);
                else if (m.captured(1).compare(QLatin1String("CREATE"), Qt::CaseInsensitive) == 0)
                    connection.execute(db::SqlDialect::schemaFor({statement}, db::Engine::PostgreSQL).join(QLatin1Char(';')));
                else
                    connection.execute(db::SqlDialect::upgradeStatements(statement, db::Engine::PostgreSQL).join(QLatin1Char(';')));
            }
            // Run after every batch, since any insert in it may have given keys by hand.
            followKeysGivenByHand(connection);
            return;
        }
        // On SQLite the whole text goes to one raw connection, several statements at once.
        db::DatabaseFile file = openRaw(m_path);
        file.exec(sql);
    } catch (const db::DbError& e) {
        // Rewrapped with the engine's own message and the SQL, so a failing fixture names itself.
        throw db::DbError(QStringLiteral("test SQL failed: %1\n%2").arg(e.engineMessage(), sql));
    }
}

void TestDatabase::refuse(const QString& name, const QString& event, const QString& table, const QString& when) const
{
    if (db::SqlDialect::engineOf(m_path) == db::Engine::SQLite) {
        // SQLite triggers can abort inline with RAISE; the WHEN clause is added only when a
        // condition is given.
        exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, 'the file refused'); END")
                 .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when));
        return;
    }
    // The server's trigger must call a function, so a plpgsql function named after the trigger
    // (name_refused) is made with it; the doubled quotes are single quotes inside the function
    // body, and the condition is parenthesised as the server's WHEN requires.
    exec(QStringLiteral("CREATE FUNCTION %1_refused() RETURNS trigger LANGUAGE plpgsql AS"
                        " 'BEGIN RAISE EXCEPTION ''the server refused''; END';"
                        "CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION %1_refused()")
             .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(when)));
}

void TestDatabase::dropRefusal(const QString& name, const QString& table) const
{
    // A server trigger belongs to its table, so dropping it needs ON table, and its function is
    // dropped alongside.
    if (db::SqlDialect::engineOf(m_path) == db::Engine::SQLite)
        exec(QStringLiteral("DROP TRIGGER %1").arg(name));
    else
        exec(QStringLiteral("DROP TRIGGER %1 ON %2; DROP FUNCTION %1_refused()").arg(name, table));
}

QList<QVariantList> TestDatabase::rows(const QString& sql) const { return rowsIn(m_path, sql); }

QVariant scalarIn(const QString& path, const QString& sql)
{
    const auto r = rowsIn(path, sql);
    // No rows, or a row without columns, gives an invalid QVariant rather than an error.
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

QList<QVariantList> rowsIn(const QString& path, const QString& sql)
{
    // Only one of the connection and the file is opened, by the engine the path names; the other
    // stays unused.
    const bool server = db::SqlDialect::engineOf(path) == db::Engine::PostgreSQL;
    db::Connection connection(QStringLiteral("test"));
    db::DatabaseFile file;
    QList<QVariantList> out;
    try {
        if (server)
            connection.setDatabasePath(path);
        else
            file = openRaw(path);
        db::Statement st = server ? db::Statement(connection, sql) : file.prepare(sql);
        // Each row is all of the statement's columns in order.
        while (st.step()) {
            QVariantList row;
            for (int i = 0; i < st.columnCount(); ++i)
                row << st.value(i);
            out << row;
        }
    } catch (const db::DbError& e) {
        throw db::DbError(QStringLiteral("test SQL failed: %1\n%2").arg(e.engineMessage(), sql));
    }
    return out;
}

QVariant TestDatabase::scalar(const QString& sql) const { return scalarIn(m_path, sql); }

void ScriptedPrompts::message(QWidget*, const QString& title, const QString& text, ui::Icon icon)
{
    // Recorded before onShow runs, so the callback receives the entry just added through
    // shown.last().
    shown.append({title, text, icon, false, false});
    if (onShow)
        onShow(shown.last());
}

ui::Answer ScriptedPrompts::question(QWidget*, const QString& title, const QString& text)
{
    shown.append({title, text, ui::Icon::Question, true, false});
    if (onShow)
        onShow(shown.last());
    // Answers are consumed from the front; with none left a Yes/No question counts as closed.
    return answers.isEmpty() ? ui::Answer::Closed : answers.takeFirst();
}

ui::Answer ScriptedPrompts::questionWithCancel(QWidget*, const QString& title, const QString& text)
{
    shown.append({title, text, ui::Icon::Question, true, true});
    if (onShow)
        onShow(shown.last());
    // With no scripted answer a Yes/No/Cancel question is cancelled.
    return answers.isEmpty() ? ui::Answer::Cancel : answers.takeFirst();
}

QStringList ScriptedPrompts::texts() const
{
    QStringList out;
    for (const Shown& s : shown)
        out << s.text;
    return out;
}

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // ASCII goes through keyClick; any other character, e.g. 'ğ', is sent as an unknown key
        // whose event text carries the character, which is what the widget inserts.
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

void typeToFocus(const QString& text)
{
    for (const QChar c : text) {
        // The focus is looked up again before every character, since the first key may move it to
        // an editor; typing stops as soon as nothing has focus.
        QWidget* w = QApplication::focusWidget();
        if (!w)
            return;
        typeText(w, QString(c));
    }
}

QString fixturesDir()
{
    // The folder is fixed at build time; an empty result tells the caller the fixtures are absent.
    const QDir d(QStringLiteral(MOTAVEK_FIXTURES_DIR));
    return d.exists() ? d.absolutePath() : QString();
}

bool inCi()
{
    const QByteArray ci = qgetenv("CI").trimmed().toLower();
    // Unset, empty, "false" and "0" (any case, spaces trimmed) mean not under CI; any other value,
    // such as "yes", means CI.
    return !ci.isEmpty() && ci != "false" && ci != "0";
}

} // namespace testing
