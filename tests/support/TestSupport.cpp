#include "TestSupport.h"

#include "db/DatabaseFile.h"
#include "db/DbError.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

namespace testing {

TestDatabase::TestDatabase(const data::NewDatabaseOptions& options)
{
    m_path = m_dir.filePath(QStringLiteral("OtoFilo_Sozlesme.mdb"));
    data::createNewDatabase(m_path, options);
}

namespace {
db::DatabaseFile openRaw(const QString& path)
{
    db::DatabaseFile file(path, db::DatabaseFile::Mode::ReadWrite, QStringLiteral("test: cannot open %1").arg(path));
    file.setBusyTimeout(5000);
    return file;
}
} // namespace

void TestDatabase::exec(const QString& sql) const
{
    db::DatabaseFile file = openRaw(m_path);
    try {
        file.exec(sql);
    } catch (const db::DbError& e) {
        throw db::DbError(QStringLiteral("test SQL failed: %1\n%2").arg(e.engineMessage(), sql));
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
    db::DatabaseFile file = openRaw(path);
    QList<QVariantList> out;
    try {
        db::Statement st = file.prepare(sql);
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

bool inCi()
{
    const QByteArray ci = qgetenv("CI").trimmed().toLower();
    return !ci.isEmpty() && ci != "false" && ci != "0";
}

} // namespace testing
