// The record rules of a contract: defaults of a new one, the checks before a store, what
// follows a store (reload, accessories), the accessory list following the contract shown,
// deletion with the accessories, and the history lookup.
#include "Sozlesme_Giris.h"

#include "History.h"

#include "controls/DbEdit.h"
#include "controls/Prompt.h"
#include "data/DataModule.h"
#include "data/Schema.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/Transaction.h"

void TFormSozlesme::Gecmis_Ac(const QString& column, const QString& value)
{
    contract::openHistory(ADOQueryGecmis, column, value);
}

void TFormSozlesme::ADOQuerySozlesmeNewRecord(db::Query& q)
{
    const auto& t = texts();
    const QDateTime now = clock();
    q.fieldByName(QStringLiteral("Dondu")).setAsString(t.Kirada);
    q.fieldByName(QStringLiteral("Cikis_Tarihi")).setAsDate(now.date());
    q.fieldByName(QStringLiteral("Cikis_Saati")).setAsTime(now.time());
    q.fieldByName(QStringLiteral("Donus_Saati")).setAsTime(clock().time());
    q.fieldByName(QStringLiteral("Donus_Tarihi")).setAsDate(now.date().addDays(1));
    q.fieldByName(QStringLiteral("Gun")).setAsInteger(1);
    db::Query& firma = DataModule1.ADOQueryFirma_;
    const bool haveCompany = firma.isActive();
    q.fieldByName(QStringLiteral("Vergi_Oran"))
        .setAsFloat(haveCompany ? firma.fieldByName(QStringLiteral("Vergi_Orani")).asFloat() : 0.0);
    q.fieldByName(QStringLiteral("Para_Birimi"))
        .setAsString(haveCompany ? firma.fieldByName(QStringLiteral("Para_Birimi")).asString() : QString());

    Gecmis_Ac(QStringLiteral("Kimlik"), QStringLiteral("SON"));
    static const char* const copied[] = {"Ek1_Gun_Sec", "Ek2_Gun_Sec", "Ek3_Gun_Sec", "Ek4_Gun_Sec", "Ek1_Aciklama",
                                         "Ek2_Aciklama", "Ek3_Aciklama", "Ek4_Aciklama", "Ek5_Gun_Sec", "Ek5_Aciklama"};
    if (!ADOQueryGecmis.isEmpty() && !ADOQueryGecmis.fieldByName(QStringLiteral("Ek1_Gun_Sec")).asString().isEmpty()) {
        for (const char* c : copied) {
            const QString name = QLatin1String(c);
            q.fieldByName(name).setAsString(ADOQueryGecmis.fieldByName(name).asString());
        }
        return;
    }
    const QString defaults[] = {t.Gunluk, t.Gunluk, t.Gunluk, t.Sabit, t.Sigorta,
                                t.Ozel_Sofor, t.Bebek_Koltugu, t.Benzin_Bedeli, t.Sabit, QString()};
    for (int i = 0; i < 10; ++i)
        q.fieldByName(QLatin1String(copied[i])).setAsString(defaults[i]);
}

void TFormSozlesme::refuse(const QString& titleText, const QString& text, QWidget* focus)
{
    ui::prompts().message(this, titleText, text, ui::Icon::Warning);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    throw db::Abort();
}

void TFormSozlesme::ADOQuerySozlesmeBeforePost(db::Query& q)
{
    const auto& t = texts();
    if (q.fieldByName(QStringLiteral("Ad")).asString().isEmpty())
        refuse(t.Kiralayan_Eksik_Baslik, t.Kiralayan_Eksik, DBEdit1);
    if (q.fieldByName(QStringLiteral("Surucu_Ad_Soyad")).asString().isEmpty())
        refuse(t.Surucu_Eksik_Baslik, t.Surucu_Eksik, DBEdit4);
    if (q.fieldByName(QStringLiteral("Arac_Plaka")).asString().isEmpty())
        refuse(t.Araba_Eksik_Baslik, t.Araba_Eksik, DBEdit12);

    // The day count follows the dates: whole days between them (a stored date may carry a
    // time of day; only the days count).
    db::Field& gun = q.fieldByName(QStringLiteral("Gun"));
    const QDateTime out = q.fieldByName(QStringLiteral("Cikis_Tarihi")).asDateTime();
    const QDateTime back = q.fieldByName(QStringLiteral("Donus_Tarihi")).asDateTime();
    // An empty date gives no day count (the soft warning marks it); the clerk's count stays.
    if (db::isZeroDate(out.date()) || db::isZeroDate(back.date()))
        return;
    if (out.addDays(gun.asInteger()) == back)
        return;
    gun.setAsInteger(out.date().daysTo(back.date()));
}

void TFormSozlesme::ADOQuerySozlesmeAfterPost(db::Query& q)
{
    const qint64 kimlik = q.fieldByName(QStringLiteral("Kimlik")).asInteger();
    loadContract(kimlik);
    setStatus(m_translator.text(QStringLiteral("Sozlesme_Kaydedildi")).arg(kimlik));
    if (!ADOQueryAksesuarlar.isEmpty())
        return;
    giveAccessories();
}

void TFormSozlesme::giveAccessories()
{
    // All of the accessory rows or none: a failure leaves the contract without any, and the
    // next store gives them again.
    try {
        db::Transaction tr(DataModule1.ADOConnection1);
        ADOQuerySon_Aksesuar.close();
        ADOQuerySon_Aksesuar.open();
        for (ADOQuerySon_Aksesuar.first(); !ADOQuerySon_Aksesuar.eof(); ADOQuerySon_Aksesuar.next()) {
            ADOQueryAksesuarlar.append();
            ADOQueryAksesuarlar.fieldByName(QStringLiteral("Aksesuar_Adi"))
                .setAsString(ADOQuerySon_Aksesuar.fieldByName(QStringLiteral("Aksesuar_Adi")).asString());
            ADOQueryAksesuarlar.post();
        }
        if (ADOQueryAksesuarlar.isEmpty()) {
            const auto& t = texts();
            for (const QString& name : {t.Radyo_Teyp, t.Stepne, t.Kriko, t.Trafik_Seti, t.Anahtarlik, t.Zincir}) {
                ADOQueryAksesuarlar.append();
                ADOQueryAksesuarlar.fieldByName(QStringLiteral("Aksesuar_Adi")).setAsString(name);
                ADOQueryAksesuarlar.post();
            }
        }
        tr.commit();
    } catch (...) {
        ADOQueryAksesuarlar.cancel();
        reloadAccessories(); // show what is stored, not the rows that were rolled back
        throw;
    }
    ADOQueryAksesuarlar.first();
}

void TFormSozlesme::reloadAccessories()
{
    ADOQueryAksesuarlar.close();
    ADOQueryAksesuarlar.clearSql();
    ADOQueryAksesuarlar.addLine(QStringLiteral("Select * From Kira_Aksesuar Where Islem_No=:Kayit_No"));
    const bool hasRow = ADOQuerySozlesme.isActive() && !ADOQuerySozlesme.isEmpty()
                        && ADOQuerySozlesme.state() != db::Query::State::Insert;
    ADOQueryAksesuarlar.setParam(QStringLiteral("Kayit_No"),
                                 hasRow ? ADOQuerySozlesme.fieldByName(QStringLiteral("Kimlik")).asInteger() : 0);
    ADOQueryAksesuarlar.open();
}

void TFormSozlesme::ADOQuerySozlesmeAfterScroll(db::Query&) { reloadAccessories(); }

void TFormSozlesme::ADOQuerySozlesmeBeforeDelete(db::Query&)
{
    ADOQueryAksesuarlar.first();
    while (!ADOQueryAksesuarlar.isEmpty())
        ADOQueryAksesuarlar.remove();
}

void TFormSozlesme::ADOQueryAksesuarlarNewRecord(db::Query& q)
{
    q.fieldByName(QStringLiteral("Islem_no"))
        .setAsInteger(ADOQuerySozlesme.findField(QStringLiteral("Kimlik"))
                          ? ADOQuerySozlesme.fieldByName(QStringLiteral("Kimlik")).asInteger()
                          : 0);
    q.fieldByName(QStringLiteral("Oncesi")).setAsString(QStringLiteral("True"));
    q.fieldByName(QStringLiteral("Sonrasi")).setAsString(QStringLiteral("True"));
}
