#include "Translator.h"

#include "Language.h"
#include "db/Query.h"
#include "db/Statement.h"

#include <QHash>

namespace i18n {

namespace {

// The table compares keys ignoring the case of ASCII letters (COLLATE NOCASE).
QString keyOf(const QString& key)
{
    QString folded = key;
    for (QChar& c : folded) {
        if (c.unicode() < 128)
            c = c.toLower();
    }
    return folded;
}

} // namespace

Translator::Pass::Pass(Translator& translator) : m_translator(translator), m_outer(translator.m_inPass)
{
    m_translator.m_inPass = true;
    if (!m_outer && m_translator.m_seededRows) {
        m_translator.m_rows = std::move(m_translator.m_seededRows);
        m_translator.m_seededRows.reset();
    }
}

Translator::Pass::~Pass()
{
    if (m_outer)
        return;
    m_translator.m_inPass = false;
    m_translator.m_rows.reset();
}

void Translator::readRows()
{
    // The whole table in one statement: on a server every statement is a request, and a window
    // asks for a hundred keys.
    db::Statement all(m_query.connection(), QStringLiteral("Select Degisken, Language From Language_Tbl"),
                      m_query.name());
    QHash<QString, QString> rows;
    while (all.step()) {
        if (all.isNullAt(0))
            continue; // "=" finds no row by a null key
        const QString key = keyOf(all.text(0));
        if (!rows.contains(key)) // the first of two spellings, as a lookup would find
            rows.insert(key, all.isNullAt(1) ? QString() : all.text(1));
    }
    m_rows = std::move(rows);
}

Translator::Reading Translator::readingOf(const QList<QPair<QString, QString>>& rows)
{
    Reading reading;
    for (const auto& [key, text] : rows) {
        if (key.isNull())
            continue;
        const QString k = keyOf(key);
        if (!reading.byKey.contains(k))
            reading.byKey.insert(k, text);
    }
    reading.english = writtenInEnglish(rows);
    return reading;
}

void Translator::seed(Reading reading)
{
    m_seededRows = std::move(reading.byKey);
    m_seededEnglish = reading.english;
}

bool Translator::useOfficeLanguage()
{
    if (!m_seededEnglish)
        return useDatabaseLanguage(m_query);
    const bool english = *m_seededEnglish;
    m_seededEnglish.reset();
    useLanguage(english);
    return english;
}

QString Translator::Ceviri_Bul(const QString& key)
{
    if (m_inPass) {
        if (!m_rows)
            readRows();
        auto it = m_rows->constFind(keyOf(key));
        return it == m_rows->constEnd() ? key : *it;
    }

    // The language query's own statement, run bare: a window's translation looks up a hundred
    // keys, and opening the data set for each (columns, formats, buffers) was most of its cost.
    db::Statement lookup(m_query.connection(), QStringLiteral("Select Language From Language_Tbl Where Degisken=?"),
                         m_query.name());
    lookup.bindText(1, key);
    if (!lookup.step())
        return key;
    return lookup.isNullAt(0) ? QString() : lookup.text(0);
}

QString Translator::text(const QString& key)
{
    QString found = Ceviri_Bul(key);
    if (found != key)
        return found;
    const QString shipped = shippedTextInUse(key);
    return shipped.isEmpty() ? key : shipped;
}

void Translator::refreshTexts()
{
    m_texts.refresh([this](const QString& key) { return Ceviri_Bul(key); });
}

} // namespace i18n
