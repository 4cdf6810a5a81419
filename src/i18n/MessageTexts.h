#pragma once

#include <QString>
#include <functional>

namespace i18n {

// The texts that program logic uses (messages, default descriptions, list entries), held for
// the whole run and refreshed by every window translation. Empty until the first one.
struct MessageTexts {
    QString Sigorta, Radyo_Teyp, Benzin_Bedeli, Kriko, Zincir, Trafik_Seti, Stepne, Anahtarlik;
    QString Kirada, Dondu, Rezervasyon;
    QString Delete_Soru, Delete_Baslik;
    QString Gunluk, Sabit;
    QString Ozel_Sofor, Bebek_Koltugu;
    QString Kiralayan_Eksik_Baslik, Kiralayan_Eksik;
    QString Surucu_Eksik_Baslik, Surucu_Eksik;
    QString Araba_Eksik_Baslik, Araba_Eksik;

    // Looks every key up, in the fixed order; stops at the first failing lookup (it throws).
    void refresh(const std::function<QString(const QString&)>& lookup);
    // The held text of a key above (a rule names its message by key); empty for any other key.
    QString byKey(const QString& key) const;
};

} // namespace i18n
