#include "TestSupport.h"

#include "db/DbError.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>
#include <sqlite3.h>

namespace testing {

TestDatabase::TestDatabase(const data::NewDatabaseOptions& options)
{
    m_path = m_dir.filePath(QStringLiteral("OtoFilo_Sozlesme.mdb"));
    data::createNewDatabase(m_path, options);
}

namespace {
struct Raw {
    sqlite3* db = nullptr;
    explicit Raw(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw db::DbError(QStringLiteral("test: cannot open %1").arg(path));
        sqlite3_busy_timeout(db, 5000);
    }
    ~Raw() { sqlite3_close_v2(db); }
};
} // namespace

void TestDatabase::exec(const QString& sql) const
{
    Raw r(m_path);
    char* err = nullptr;
    if (sqlite3_exec(r.db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "?");
        sqlite3_free(err);
        throw db::DbError(QStringLiteral("test SQL failed: %1\n%2").arg(msg, sql));
    }
}

QList<QVariantList> TestDatabase::rows(const QString& sql) const { return rowsIn(m_path, sql); }

QVariant scalarIn(const QString& path, const QString& sql)
{
    const auto r = rowsIn(path, sql);
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

QList<QVariantList> rowsIn(const QString& path, const QString& sql)
{
    Raw r(path);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(r.db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw db::DbError(QStringLiteral("test SQL failed: %1\n%2").arg(QString::fromUtf8(sqlite3_errmsg(r.db)), sql));
    QList<QVariantList> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL: row << QVariant(); break;
            case SQLITE_INTEGER: row << static_cast<qint64>(sqlite3_column_int64(st, i)); break;
            case SQLITE_FLOAT: row << sqlite3_column_double(st, i); break;
            case SQLITE_BLOB:
                row << QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
                break;
            default: row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); break;
            }
        }
        out << row;
    }
    sqlite3_finalize(st);
    return out;
}

QVariant TestDatabase::scalar(const QString& sql) const { return scalarIn(m_path, sql); }

void ScriptedPrompts::message(QWidget*, const QString& title, const QString& text, ui::Icon icon)
{
    shown.append({title, text, icon, false});
    if (onShow)
        onShow(shown.last());
}

ui::Answer ScriptedPrompts::question(QWidget*, const QString& title, const QString& text)
{
    shown.append({title, text, ui::Icon::Question, true});
    if (onShow)
        onShow(shown.last());
    return answers.isEmpty() ? ui::Answer::Closed : answers.takeFirst();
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
        QWidget* w = QApplication::focusWidget();
        if (!w)
            return;
        typeText(w, QString(c));
    }
}

QString fixturesDir()
{
    const QDir d(QStringLiteral(MOTAVEK_FIXTURES_DIR));
    return d.exists() ? d.absolutePath() : QString();
}

} // namespace testing
