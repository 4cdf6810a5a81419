#include "Translator.h"

#include "Language.h"
#include "db/Query.h"

namespace i18n {

QString Translator::Ceviri_Bul(const QString& key)
{
    m_query.close();
    m_query.clearSql();
    m_query.addLine(QStringLiteral("Select * From Language_Tbl"));
    m_query.addLine(QStringLiteral("Where Degisken=:Degisken"));
    m_query.setParam(QStringLiteral("Degisken"), key);
    m_query.open();
    if (m_query.isEmpty())
        return key;
    return m_query.fieldByName(QStringLiteral("Language")).asString();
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
