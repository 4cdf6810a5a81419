/*
 * Ties each message key to a MessageTexts member through a table of member pointers, so refresh
 * and byKey share one key list and one fixed order.
 */
#include "MessageTexts.h"

#include <utility>

namespace i18n {

namespace {
using Member = QString MessageTexts::*;
// The order of this table is the order in which refresh looks the keys up. Each key string is
// spelled exactly like its member.
const std::pair<const char*, Member> kOrder[] = {
    {"Sigorta", &MessageTexts::Sigorta},
    {"Radyo_Teyp", &MessageTexts::Radyo_Teyp},
    {"Benzin_Bedeli", &MessageTexts::Benzin_Bedeli},
    {"Kriko", &MessageTexts::Kriko},
    {"Zincir", &MessageTexts::Zincir},
    {"Trafik_Seti", &MessageTexts::Trafik_Seti},
    {"Stepne", &MessageTexts::Stepne},
    {"Anahtarlik", &MessageTexts::Anahtarlik},
    {"Kirada", &MessageTexts::Kirada},
    {"Dondu", &MessageTexts::Dondu},
    {"Rezervasyon", &MessageTexts::Rezervasyon},
    {"Delete_Soru", &MessageTexts::Delete_Soru},
    {"Delete_Baslik", &MessageTexts::Delete_Baslik},
    {"Gunluk", &MessageTexts::Gunluk},
    {"Sabit", &MessageTexts::Sabit},
    {"Ozel_Sofor", &MessageTexts::Ozel_Sofor},
    {"Bebek_Koltugu", &MessageTexts::Bebek_Koltugu},
    {"Kiralayan_Eksik_Baslik", &MessageTexts::Kiralayan_Eksik_Baslik},
    {"Kiralayan_Eksik", &MessageTexts::Kiralayan_Eksik},
    {"Surucu_Eksik_Baslik", &MessageTexts::Surucu_Eksik_Baslik},
    {"Surucu_Eksik", &MessageTexts::Surucu_Eksik},
    {"Araba_Eksik_Baslik", &MessageTexts::Araba_Eksik_Baslik},
    {"Araba_Eksik", &MessageTexts::Araba_Eksik},
};
} // namespace

void MessageTexts::refresh(const std::function<QString(const QString&)>& lookup)
{
    // If a lookup throws, the members before it already hold their new text and the members after
    // it keep their old text.
    for (const auto& [key, member] : kOrder)
        this->*member = lookup(QString::fromLatin1(key));
}

QString MessageTexts::byKey(const QString& key) const
{
    // A linear scan over the 23 entries that compares case-sensitively, so a key written in other
    // letter case gives an empty string.
    for (const auto& [name, member] : kOrder) {
        if (key == QLatin1String(name))
            return this->*member;
    }
    return QString();
}

} // namespace i18n
