#include "Translator.h"

#include "Language.h"
#include "db/Query.h"
#include "db/Statement.h"

namespace i18n {

QString Translator::Ceviri_Bul(const QString& key)
{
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
