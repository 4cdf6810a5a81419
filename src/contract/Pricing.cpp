#include "Pricing.h"

#include "db/Query.h"

#include <cmath>

namespace contract {

namespace {
const char* const kAmounts[] = {"Ek1", "Ek2", "Ek3", "Ek4", "Ek5"};
const char* const kModes[] = {"Ek1_Gun_Sec", "Ek2_Gun_Sec", "Ek3_Gun_Sec", "Ek4_Gun_Sec", "Ek5_Gun_Sec"};
} // namespace

Pricing::Pricing(db::Query& contract, std::function<QString()> perDayText)
    : m_q(contract), m_perDay(std::move(perDayText))
{
}

void Pricing::install()
{
    for (int i = 0; i < 5; ++i) {
        m_q.setFieldChangeHandler(QLatin1String(kAmounts[i]), [this](db::Field&) { Ek_Tutar_Hesapla(); });
        m_q.setFieldChangeHandler(QLatin1String(kModes[i]), [this](db::Field&) { Ek_Tutar_Hesapla(); });
    }
    m_q.setFieldChangeHandler(QStringLiteral("Ek_Tutar"), [this](db::Field&) { Toplam_Hesapla(); });
    m_q.setFieldChangeHandler(QStringLiteral("Genel_Toplam"), [this](db::Field&) { grandTotalRule(); });
}

double Pricing::number(const char* column) const { return m_q.fieldByName(QLatin1String(column)).asFloat(); }

void Pricing::setNumber(const char* column, double value)
{
    m_q.fieldByName(QLatin1String(column)).setAsFloat(value);
}

bool Pricing::editing() const { return m_q.isEditing(); }

double Pricing::dueDate() const
{
    return number("Cikis_Tarihi") + static_cast<double>(m_q.fieldByName(QStringLiteral("Gun")).asInteger());
}

qint64 Pricing::daysBetween() const
{
    // Whole days: a stored date that carries a time of day still counts by its day.
    const QDate out = m_q.fieldByName(QStringLiteral("Cikis_Tarihi")).asDate();
    const QDate back = m_q.fieldByName(QStringLiteral("Donus_Tarihi")).asDate();
    return out.daysTo(back);
}

double Pricing::extraCharge(int index) const
{
    if (index < 0 || index >= 5)
        return 0;
    const double amount = number(kAmounts[index]);
    const bool daily = m_q.fieldByName(QLatin1String(kModes[index])).asString() == m_perDay();
    return daily ? amount * static_cast<double>(m_q.fieldByName(QStringLiteral("Gun")).asInteger()) : amount;
}

void Pricing::Ek_Tutar_Hesapla()
{
    double sum = 0;
    for (int i = 0; i < 5; ++i)
        sum += extraCharge(i);
    setNumber("Ek_Tutar", sum);
}

void Pricing::Toplam_Hesapla()
{
    const double total = number("Kira_Tutari") + number("Ek_Tutar");
    setNumber("Toplam", total);
    setNumber("Vergi", number("Vergi_Oran") * total / 100);
    m_inToplamHesapla = true;
    try {
        setNumber("Genel_Toplam", number("Toplam") + number("Vergi"));
    } catch (...) {
        m_inToplamHesapla = false;
        throw;
    }
    m_inToplamHesapla = false;
}

void Pricing::setRentAndDailyRate(double rent)
{
    const qint64 days = m_q.fieldByName(QStringLiteral("Gun")).asInteger();
    if (days > 0) {
        setNumber("Gunluk", rent / static_cast<double>(days));
        setNumber("Kira_Tutari", rent);
    } else {
        // A day count of zero or below prices the rental as one amount.
        setNumber("Gunluk", rent);
        setNumber("Kira_Tutari", rent);
    }
}

void Pricing::grandTotalRule()
{
    const double rate = number("Vergi_Oran");
    if (rate == -100)
        return; // no rent gives a grand total at minus 100 per cent tax: change nothing
    const double extras = number("Ek_Tutar");
    const double rent = number("Genel_Toplam") * 100 / (rate + 100) - extras;
    if (!std::isfinite(rent))
        return;
    setRentAndDailyRate(rent);
    if (m_inToplamHesapla)
        return; // total and tax were just written from this very rent
    // A typed grand total: total and tax follow at once, so that they add up to it.
    const double total = rent + extras;
    setNumber("Toplam", total);
    setNumber("Vergi", total * rate / 100);
}

bool Pricing::bothDatesGiven() const
{
    // An emptied date is the zero date: counting days from it gives nonsense (about -46,000).
    return !db::isZeroDate(m_q.fieldByName(QStringLiteral("Cikis_Tarihi")).asDate())
           && !db::isZeroDate(m_q.fieldByName(QStringLiteral("Donus_Tarihi")).asDate());
}

void Pricing::outDateLeft()
{
    if (!editing() || !bothDatesGiven())
        return;
    const double out = number("Cikis_Tarihi");
    const double back = number("Donus_Tarihi");
    if (back != dueDate() && out < back)
        m_q.fieldByName(QStringLiteral("Gun")).setAsInteger(daysBetween());
    else if (out > back)
        setNumber("Donus_Tarihi", dueDate());
    Ek_Tutar_Hesapla();
}

void Pricing::dayCountLeft()
{
    if (!editing() || !bothDatesGiven())
        return;
    if (number("Donus_Tarihi") != dueDate())
        setNumber("Donus_Tarihi", dueDate());
    Ek_Tutar_Hesapla();
}

void Pricing::returnDateLeft()
{
    if (!editing() || !dayCountFromDates(m_q))
        return;
    Ek_Tutar_Hesapla();
}

void Pricing::dailyRateLeft()
{
    if (!editing())
        return;
    const qint64 days = m_q.fieldByName(QStringLiteral("Gun")).asInteger();
    const double rate = number("Gunluk");
    if (days <= 0)
        setNumber("Kira_Tutari", rate);
    else if (number("Kira_Tutari") != static_cast<double>(days) * rate)
        setNumber("Kira_Tutari", static_cast<double>(days) * rate);
    Toplam_Hesapla();
}

void Pricing::rentLeft()
{
    if (!editing())
        return;
    const qint64 days = m_q.fieldByName(QStringLiteral("Gun")).asInteger();
    const double rent = number("Kira_Tutari");
    if (days <= 0)
        setNumber("Gunluk", rent);
    else if (rent != static_cast<double>(days) * number("Gunluk"))
        setNumber("Gunluk", rent / static_cast<double>(days));
    Toplam_Hesapla();
}

void Pricing::totalLeft()
{
    if (!editing())
        return;
    setRentAndDailyRate(number("Toplam") - number("Ek_Tutar"));
    Toplam_Hesapla();
}

bool dayCountFromDates(db::Query& contract)
{
    const QDateTime out = contract.fieldByName(QStringLiteral("Cikis_Tarihi")).asDateTime();
    const QDateTime back = contract.fieldByName(QStringLiteral("Donus_Tarihi")).asDateTime();
    // An emptied date is the zero date: counting days from it gives nonsense (about -46,000).
    if (db::isZeroDate(out.date()) || db::isZeroDate(back.date()))
        return false;
    db::Field& gun = contract.fieldByName(QStringLiteral("Gun"));
    if (out.addDays(gun.asInteger()) != back)
        gun.setAsInteger(out.date().daysTo(back.date()));
    return true;
}

} // namespace contract
