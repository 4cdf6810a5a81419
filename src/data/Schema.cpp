/*
 * Holds the fixed, ordered list of contract column names behind one accessor. The list is a
 * function-local static, built on the first call (C++ makes concurrent first calls build it once)
 * and then shared by every caller through a const reference that stays valid until the program
 * ends.
 */
#include "Schema.h"

namespace data {

const QStringList& sozlesmeColumns()
{
    // 70 names, Kimlik at index 0 and Ulke at 69. The order is not grouped by meaning (Ek5 follows
    // the Ek1–Ek4 day choices, the second driver's fields come near the end), and moving or
    // inserting a name changes the index of every name after it.
    static const QStringList columns = {
        QStringLiteral("Kimlik"), QStringLiteral("TC_Kimlik_No"), QStringLiteral("Ad"), QStringLiteral("Soyad"),
        QStringLiteral("Dogum_Yeri"), QStringLiteral("Dogum_Tar"), QStringLiteral("Ehliyet_Ver_Yer"),
        QStringLiteral("Ehliyet_No"), QStringLiteral("Ehliyet_Tar"), QStringLiteral("Surucu_Ad_Soyad"),
        QStringLiteral("Kir_Adres"), QStringLiteral("Kefil_Ad_Soyad"), QStringLiteral("Kefil_Adres"),
        QStringLiteral("Kir_Tel"), QStringLiteral("Kefil_Tel"), QStringLiteral("Arac_Plaka"), QStringLiteral("Marka"),
        QStringLiteral("Model"), QStringLiteral("Tip"), QStringLiteral("Renk"), QStringLiteral("Cikis_Tarihi"),
        QStringLiteral("Cikis_Saati"), QStringLiteral("Donus_Tarihi"), QStringLiteral("Donus_Saati"),
        QStringLiteral("Cikis_Km"), QStringLiteral("Donus_Km"), QStringLiteral("Dondu"), QStringLiteral("Aciklama"),
        QStringLiteral("Surucu_TC_Kimlik"), QStringLiteral("Cikis_Ist"), QStringLiteral("Donus_Ist"),
        QStringLiteral("Cikis_Ben"), QStringLiteral("Donus_Ben"), QStringLiteral("Gunluk"),
        QStringLiteral("Para_Birimi"), QStringLiteral("Toplam"), QStringLiteral("Kira_Tutari"),
        QStringLiteral("Ek_Tutar"), QStringLiteral("Vergi"), QStringLiteral("Genel_Toplam"), QStringLiteral("Ek1"),
        QStringLiteral("Ek2"), QStringLiteral("Ek3"), QStringLiteral("Ek4"), QStringLiteral("Ek1_Aciklama"),
        QStringLiteral("Ek2_Aciklama"), QStringLiteral("Ek3_Aciklama"), QStringLiteral("Ek4_Aciklama"),
        QStringLiteral("Gun"), QStringLiteral("Vergi_Oran"), QStringLiteral("Ek1_Gun_Sec"),
        QStringLiteral("Ek2_Gun_Sec"), QStringLiteral("Ek3_Gun_Sec"), QStringLiteral("Ek4_Gun_Sec"),
        QStringLiteral("Ek5"), QStringLiteral("Ek5_Aciklama"), QStringLiteral("Ek5_Gun_Sec"),
        QStringLiteral("Ehliyet_Exp_Date"), QStringLiteral("Sofor2_Ad_Soyad"), QStringLiteral("Sofor2_Ehliyet_No"),
        QStringLiteral("Sofor2_Ehliyet_Ver_Yer"), QStringLiteral("Sofor2_Ehliyet_Tar"),
        QStringLiteral("Sofor2_Exp_Date"), QStringLiteral("Sofor2_Dog_Yer"), QStringLiteral("Sofor2_Dog_Tar"),
        QStringLiteral("Sofor2_TC_Kimlik"), QStringLiteral("Is_Adres"), QStringLiteral("Is_Tel"),
        QStringLiteral("Pasaport_No"), QStringLiteral("Ulke"),
    };
    // Callers get a reference, never a copy; the list cannot be changed through it.
    return columns;
}

} // namespace data
