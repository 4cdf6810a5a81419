#include "RecordRules.h"

#include "History.h"
#include "Pricing.h"

#include "db/Connection.h"
#include "db/Field.h"
#include "db/Plate.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "i18n/MessageTexts.h"

namespace contract {

namespace {

const QString kKimlik = QStringLiteral("Kimlik");
const QString kName = QStringLiteral("Aksesuar_Adi");

RentalSpan spanOf(const db::Query& q)
{
    const auto at = [&q](const char* dateField, const char* timeField, bool endOfDay) {
        const QDate day = q.fieldByName(QLatin1String(dateField)).asDate();
        const db::Field& time = q.fieldByName(QLatin1String(timeField));
        if (time.isNull())
            return QDateTime(day, endOfDay ? QTime(23, 59, 59, 999) : QTime(0, 0), Qt::UTC);
        const QTime t = time.asTime();
        return QDateTime(day, QTime(t.hour(), t.minute()), Qt::UTC); // the minute shown is the minute meant
    };
    RentalSpan span {at("Cikis_Tarihi", "Cikis_Saati", false), at("Donus_Tarihi", "Donus_Saati", true),
                     !q.fieldByName(QStringLiteral("Cikis_Saati")).isNull(),
                     !q.fieldByName(QStringLiteral("Donus_Saati")).isNull()};
    if (span.back < span.out) {
        std::swap(span.out, span.back);
        std::swap(span.outTimed, span.backTimed);
    }
    return span;
}

bool shown(const db::Query& q) { return q.isActive() && (q.isEditing() || !q.isEmpty()); }

} // namespace

RecordRules::RecordRules(const ContractQueries& queries, db::Query& company, const i18n::MessageTexts& texts,
                         std::function<QDateTime()> clock)
    : m_q(queries), m_company(company), m_texts(texts), m_clock(std::move(clock))
{
}

ContractEvents RecordRules::events()
{
    ContractEvents e;
    e.newRecord = [this](db::Query&) { newRecord(); };
    e.beforePost = [this](db::Query&) { beforePost(); };
    e.afterPost = [this](db::Query&) {
        giveAccessoriesIfNone();
        reloadStored();
    };
    e.afterScroll = [this](db::Query&) { reloadAccessories(); };
    e.beforeDelete = [this](db::Query&) { removeAccessories(); };
    e.accessoryNewRecord = [this](db::Query&) { accessoryNewRecord(); };
    return e;
}

void RecordRules::openHistory(const QString& column, const QString& value)
{
    contract::openHistory(m_q.history, column, value);
}

void RecordRules::loadContract(qint64 kimlik)
{
    db::Query& q = m_q.contract;
    q.close();
    q.clearSql();
    q.addLine(QStringLiteral("Select * From Sozlesme Where Kimlik=:Kimlik"));
    q.setParam(kKimlik, kimlik);
    q.open();
}

void RecordRules::newRecord()
{
    db::Query& q = m_q.contract;
    const auto& t = m_texts;
    const QDateTime now = m_clock();
    q.fieldByName(QStringLiteral("Dondu")).setAsString(t.Kirada);
    q.fieldByName(QStringLiteral("Cikis_Tarihi")).setAsDate(now.date());
    q.fieldByName(QStringLiteral("Cikis_Saati")).setAsTime(now.time());
    q.fieldByName(QStringLiteral("Donus_Saati")).setAsTime(now.time());
    q.fieldByName(QStringLiteral("Donus_Tarihi")).setAsDate(now.date().addDays(1));
    q.fieldByName(QStringLiteral("Gun")).setAsInteger(1);
    const bool haveCompany = m_company.isActive();
    q.fieldByName(QStringLiteral("Vergi_Oran"))
        .setAsFloat(haveCompany ? m_company.fieldByName(QStringLiteral("Vergi_Orani")).asFloat() : 0.0);
    q.fieldByName(QStringLiteral("Para_Birimi"))
        .setAsString(haveCompany ? m_company.fieldByName(QStringLiteral("Para_Birimi")).asString() : QString());

    // The office charges the same extras contract after contract: the last one's modes and
    // descriptions, once one has them.
    openHistory(kKimlik, QStringLiteral("SON"));
    static const char* const copied[] = {"Ek1_Gun_Sec",  "Ek2_Gun_Sec",  "Ek3_Gun_Sec",  "Ek4_Gun_Sec", "Ek1_Aciklama",
                                         "Ek2_Aciklama", "Ek3_Aciklama", "Ek4_Aciklama", "Ek5_Gun_Sec", "Ek5_Aciklama"};
    const db::Query& last = m_q.history;
    if (!last.isEmpty() && !last.fieldByName(QStringLiteral("Ek1_Gun_Sec")).asString().isEmpty()) {
        for (const char* c : copied) {
            const QString name = QLatin1String(c);
            q.fieldByName(name).setAsString(last.fieldByName(name).asString());
        }
        return;
    }
    const QString defaults[] = {t.Gunluk,     t.Gunluk,        t.Gunluk,        t.Sabit, t.Sigorta,
                                t.Ozel_Sofor, t.Bebek_Koltugu, t.Benzin_Bedeli, t.Sabit, QString()};
    for (int i = 0; i < 10; ++i)
        q.fieldByName(QLatin1String(copied[i])).setAsString(defaults[i]);
}

std::optional<Refusal> RecordRules::refusal() const
{
    static const struct {
        const char* column;
        const char* titleKey;
        const char* textKey;
    } required[] = {{"Ad", "Kiralayan_Eksik_Baslik", "Kiralayan_Eksik"},
                    {"Surucu_Ad_Soyad", "Surucu_Eksik_Baslik", "Surucu_Eksik"},
                    {"Arac_Plaka", "Araba_Eksik_Baslik", "Araba_Eksik"}};
    for (const auto& r : required) {
        if (m_q.contract.fieldByName(QLatin1String(r.column)).asString().isEmpty())
            return Refusal(QLatin1String(r.titleKey), QLatin1String(r.textKey), QLatin1String(r.column));
    }
    return std::nullopt;
}

void RecordRules::correctDayCount()
{
    // An empty date gives no day count (the soft warning marks it); the clerk's count stays.
    dayCountFromDates(m_q.contract);
}

void RecordRules::beforePost()
{
    if (auto r = refusal())
        throw std::move(*r);
    correctDayCount();
}

qint64 RecordRules::reloadStored()
{
    const qint64 kimlik = m_q.contract.fieldByName(kKimlik).asInteger();
    loadContract(kimlik);
    return kimlik;
}

void RecordRules::giveAccessoriesIfNone() { handOut(true); }

void RecordRules::giveAccessories()
{
    try {
        handOut(false);
    } catch (...) {
        reloadAccessories(); // show what is stored
        throw;
    }
    reloadAccessories();
    m_q.accessories.first();
}

void RecordRules::handOut(bool onlyIfNone)
{
    db::Connection& c = m_q.accessories.connection();
    // What this car carried the last time it went out (the accessories of its latest earlier
    // contract that has any), or the six standard ones for a car never rented with any; never
    // another car's list. Handed out now, not yet back: ticked out, unticked at the return. One
    // statement: on a server each statement is a request. All rows or none: a failure leaves
    // the contract without any, and the next store gives them again.
    // The car is found by its plate's key (however the plate was typed), along that key's index.
    QString sql =
        QStringLiteral(
            "WITH standard(n, name) AS (VALUES (1, ?2), (2, ?3), (3, ?4), (4, ?5), (5, ?6), (6, ?7)), "
            "previous(n, name) AS (SELECT Kayit_no, Aksesuar_Adi FROM Kira_Aksesuar "
            "WHERE Islem_No=(SELECT Kimlik FROM Sozlesme WHERE %1=?8 AND Kimlik<?1 "
            "AND EXISTS (SELECT 1 FROM Kira_Aksesuar a WHERE a.Islem_No=Sozlesme.Kimlik) "
            "ORDER BY Kimlik DESC LIMIT 1)) "
            "INSERT INTO Kira_Aksesuar (Islem_no, Aksesuar_Adi, Oncesi, Sonrasi) "
            "SELECT ?1, given.name, 'True', 'False' FROM (SELECT n, name FROM previous UNION ALL "
            "SELECT n, name FROM standard WHERE NOT EXISTS (SELECT 1 FROM previous)) given ")
            .arg(db::plate::keyOf(QStringLiteral("Arac_Plaka"), c.engine()));
    if (onlyIfNone)
        sql += QStringLiteral("WHERE NOT EXISTS (SELECT 1 FROM Kira_Aksesuar WHERE Islem_No=?1) ");
    sql += QStringLiteral("ORDER BY given.n");
    const auto& t = m_texts;
    db::Transaction tr(c);
    db::Statement give(c, sql, m_q.accessories.name());
    give.bindInt(1, m_q.contract.fieldByName(kKimlik).asInteger());
    int i = 2;
    for (const QString& name : {t.Radyo_Teyp, t.Stepne, t.Kriko, t.Trafik_Seti, t.Anahtarlik, t.Zincir})
        give.bindText(i++, name);
    give.bindText(8, db::plate::key(m_q.contract.fieldByName(QStringLiteral("Arac_Plaka")).asString()));
    give.run();
    tr.commit();
}

void RecordRules::reloadAccessories()
{
    db::Query& rows = m_q.accessories;
    const db::Query& q = m_q.contract;
    rows.close();
    rows.clearSql();
    rows.addLine(QStringLiteral("Select * From Kira_Aksesuar Where Islem_No=:Kayit_No"));
    const bool hasRow = q.isActive() && !q.isEmpty() && q.state() != db::Query::State::Insert;
    rows.setParam(QStringLiteral("Kayit_No"), hasRow ? q.fieldByName(kKimlik).asInteger() : 0);
    rows.open();
}

void RecordRules::removeAccessories()
{
    db::Query& rows = m_q.accessories;
    rows.first();
    while (!rows.isEmpty())
        rows.remove();
}

void RecordRules::accessoryNewRecord()
{
    db::Query& row = m_q.accessories;
    const db::Field* kimlik = m_q.contract.findField(kKimlik);
    row.fieldByName(QStringLiteral("Islem_no")).setAsInteger(kimlik ? kimlik->asInteger() : 0);
    // Out with the car; back only once it is checked at the return.
    row.fieldByName(QStringLiteral("Oncesi")).setAsString(QStringLiteral("True"));
    row.fieldByName(QStringLiteral("Sonrasi")).setAsString(QStringLiteral("False"));
}

std::optional<RentalSpan> RecordRules::wantedSpan() const
{
    const db::Query& q = m_q.contract;
    if (shown(q)) {
        if (db::isZeroDate(q.fieldByName(QStringLiteral("Cikis_Tarihi")).asDate())
            || db::isZeroDate(q.fieldByName(QStringLiteral("Donus_Tarihi")).asDate()))
            return std::nullopt;
        return spanOf(q);
    }
    // A new contract's own default period: today and tomorrow, whole days.
    const QDate today = m_clock().date();
    return RentalSpan {QDateTime(today, QTime(0, 0), Qt::UTC),
                       QDateTime(today.addDays(1), QTime(23, 59, 59, 999), Qt::UTC)};
}

QList<Clash> RecordRules::clashes(const QString& plate) const
{
    const db::Query& q = m_q.contract;
    const std::optional<RentalSpan> span = wantedSpan();
    if (!span)
        return {};
    const RentalSpan& wanted = *span;
    const qint64 own = shown(q) ? q.fieldByName(kKimlik).asInteger() : 0;
    // The rentals of the plate on those days; their times decide below.
    db::Query clash(q.connection(), QStringLiteral("ADOQueryCakisma"));
    clash.addLine(QStringLiteral("Select Kimlik, Cikis_Tarihi, Cikis_Saati, Donus_Tarihi, Donus_Saati, Surucu_Ad_Soyad"
                                 " From Sozlesme"));
    // The same car however its plate was typed, through the index of the plate's key.
    clash.addLine(QStringLiteral("Where %1=:Plaka and Kimlik<>:Kimlik and Dondu in (:Kirada, :Rezervasyon)")
                      .arg(db::plate::keyOf(QStringLiteral("Arac_Plaka"), q.connection().engine())));
    clash.addLine(QStringLiteral("and Cikis_Tarihi<:Sonraki and Donus_Tarihi>=:Ilk"));
    clash.addLine(QStringLiteral("Order by Cikis_Tarihi, Kimlik"));
    clash.setParam(QStringLiteral("Plaka"), db::plate::key(plate));
    clash.setParam(kKimlik, own);
    clash.setParam(QStringLiteral("Kirada"), m_texts.Kirada);
    clash.setParam(QStringLiteral("Rezervasyon"), m_texts.Rezervasyon);
    clash.setParam(QStringLiteral("Ilk"), wanted.out.date());
    clash.setParam(QStringLiteral("Sonraki"), wanted.back.date().addDays(1));
    clash.open();
    QList<Clash> found;
    for (clash.first(); !clash.eof(); clash.next()) {
        const RentalSpan other = spanOf(clash);
        // Back at 08:00 leaves the car free for 21:13 the same day; the same minute does not.
        if (other.back < wanted.out || other.out > wanted.back)
            continue;
        found.append({clash.fieldByName(kKimlik).asInteger(), other,
                      clash.fieldByName(QStringLiteral("Surucu_Ad_Soyad")).asString()});
    }
    return found;
}

} // namespace contract
