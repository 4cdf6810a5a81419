#include "Pricing.h"

#include "db/Format.h"
#include "db/Query.h"

#include <cmath>

namespace contract {

namespace {
const char* const kAmounts[] = {"Ek1", "Ek2", "Ek3", "Ek4", "Ek5"};
const char* const kModes[] = {"Ek1_Gun_Sec", "Ek2_Gun_Sec", "Ek3_Gun_Sec", "Ek4_Gun_Sec", "Ek5_Gun_Sec"};

double kurus(double amount) { return fmt::rounded(amount, 2); }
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

void Pricing::setMoney(const char* column, double value) { setNumber(column, kurus(value)); }

qint64 Pricing::dayCount() const { return m_q.fieldByName(QStringLiteral("Gun")).asInteger(); }

bool Pricing::editing() const { return m_q.isEditing(); }

double Pricing::dueDate() const { return number("Cikis_Tarihi") + static_cast<double>(dayCount()); }

qint64 Pricing::daysBetween() const
{
    // Whole days: a stored date that carries a time of day still counts by its day.
    const QDate out = m_q.fieldByName(QStringLiteral("Cikis_Tarihi")).asDate();
    const QDate back = m_q.fieldByName(QStringLiteral("Donus_Tarihi")).asDate();
    return out.daysTo(back);
}

bool Pricing::returnMatchesDays() const
{
    return number("Donus_Tarihi") == dueDate() || (daysBetween() == 0 && dayCount() == 1);
}

double Pricing::extraCharge(int index) const
{
    if (index < 0 || index >= 5)
        return 0;
    const double amount = number(kAmounts[index]);
    const bool daily = m_q.fieldByName(QLatin1String(kModes[index])).asString() == m_perDay();
    // Each line to the kurus, so that the printed lines add up to the extras total.
    return kurus(daily ? amount * static_cast<double>(dayCount()) : amount);
}

void Pricing::Ek_Tutar_Hesapla()
{
    double sum = 0;
    for (int i = 0; i < 5; ++i)
        sum += extraCharge(i);
    setMoney("Ek_Tutar", sum);
}

void Pricing::Toplam_Hesapla()
{
    const double total = kurus(number("Kira_Tutari") + number("Ek_Tutar"));
    setNumber("Toplam", total);
    setMoney("Vergi", number("Vergi_Oran") * total / 100);
    m_inToplamHesapla = true;
    try {
        setMoney("Genel_Toplam", number("Toplam") + number("Vergi"));
    } catch (...) {
        m_inToplamHesapla = false;
        throw;
    }
    m_inToplamHesapla = false;
}

void Pricing::followRent(double rent)
{
    const qint64 days = dayCount();
    const bool given = !m_q.fieldByName(QStringLiteral("Gunluk")).isNull();
    if (days <= 0) {
        // A day count of zero or below prices the rental as one amount.
        if (!given || number("Gunluk") != rent)
            setNumber("Gunluk", rent);
        return;
    }
    // A daily rate that gives this rent already stays as it is (as typed, say 277,777).
    if (given && kurus(static_cast<double>(days) * number("Gunluk")) == kurus(rent))
        return;
    setNumber("Gunluk", dailyRateFor(rent, days));
}

void Pricing::setRentAndDailyRate(double rent)
{
    const double r = kurus(rent);
    followRent(r);
    setNumber("Kira_Tutari", r);
}

void Pricing::grandTotalRule()
{
    const double rate = number("Vergi_Oran");
    if (rate == -100)
        return; // no rent gives a grand total at minus 100 per cent tax: change nothing
    if (m_inToplamHesapla) {
        // Total and tax were just written from this very rent, which stays: worked back from
        // a grand total rounded to the kurus it could come out a kurus apart. (An empty rent
        // becomes nought.)
        const double rent = number("Kira_Tutari");
        followRent(rent);
        setNumber("Kira_Tutari", rent);
        return;
    }
    // A typed grand total: the rent that gives it with this rate and these extras; total and
    // tax follow at once and add up to it exactly, so the typed figure stays as typed.
    const double extras = number("Ek_Tutar");
    const double grand = number("Genel_Toplam");
    const double rent = kurus(grand * 100 / (rate + 100) - extras);
    if (!std::isfinite(rent))
        return;
    setRentAndDailyRate(rent);
    const double total = kurus(rent + extras);
    setNumber("Toplam", total);
    setMoney("Vergi", grand - total);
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
    db::Field& gun = m_q.fieldByName(QStringLiteral("Gun"));
    if (daysBetween() == 0) {
        if (gun.asInteger() != 1)
            gun.setAsInteger(1); // back the same day: one day
    } else if (back != dueDate() && out < back) {
        gun.setAsInteger(daysBetween());
    } else if (out > back) {
        setNumber("Donus_Tarihi", dueDate());
    }
    Ek_Tutar_Hesapla();
}

void Pricing::dayCountLeft()
{
    if (!editing() || !bothDatesGiven())
        return;
    if (dayCount() == 0) {
        // Nought days is a rental back the same day, which counts one.
        m_q.fieldByName(QStringLiteral("Gun")).setAsInteger(1);
        if (daysBetween() != 0)
            setNumber("Donus_Tarihi", number("Cikis_Tarihi"));
    } else if (!returnMatchesDays()) {
        setNumber("Donus_Tarihi", dueDate());
    }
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
    const qint64 days = dayCount();
    const double rate = number("Gunluk");
    if (days <= 0) {
        setNumber("Kira_Tutari", rate);
    } else {
        const double rent = kurus(static_cast<double>(days) * rate);
        if (number("Kira_Tutari") != rent)
            setNumber("Kira_Tutari", rent);
    }
    Toplam_Hesapla();
}

void Pricing::rentLeft()
{
    if (!editing())
        return;
    const qint64 days = dayCount();
    const double rent = number("Kira_Tutari");
    if (days <= 0)
        setNumber("Gunluk", rent);
    else
        followRent(rent);
    Toplam_Hesapla();
}

void Pricing::totalLeft()
{
    if (!editing())
        return;
    setRentAndDailyRate(number("Toplam") - number("Ek_Tutar"));
    Toplam_Hesapla();
}

void Pricing::taxRateLeft()
{
    if (!editing())
        return;
    Toplam_Hesapla();
}

void Pricing::extendTo(const QDate& back, const QTime& time)
{
    const double rate = number("Gunluk");
    const qint64 days = rentalDays(m_q.fieldByName(QStringLiteral("Cikis_Tarihi")).asDate(), back);
    m_q.fieldByName(QStringLiteral("Donus_Tarihi")).setAsDate(back);
    db::Field& backTime = m_q.fieldByName(QStringLiteral("Donus_Saati"));
    if (time.isValid())
        backTime.setAsTime(time);
    else
        backTime.clear();
    m_q.fieldByName(QStringLiteral("Gun")).setAsInteger(days);
    setNumber("Kira_Tutari", days > 0 ? kurus(static_cast<double>(days) * rate) : rate);
    Ek_Tutar_Hesapla(); // per-day extras, then total, tax and grand total
}

qint64 rentalDays(const QDate& out, const QDate& back)
{
    const qint64 days = out.daysTo(back);
    return days == 0 ? 1 : days;
}

double dailyRateFor(double rent, qint64 days)
{
    const double exact = rent / static_cast<double>(days);
    const double wanted = kurus(rent);
    for (int decimals = 2; decimals < 4; ++decimals) {
        const double rate = fmt::rounded(exact, decimals);
        if (kurus(rate * static_cast<double>(days)) == wanted)
            return rate;
    }
    return fmt::rounded(exact, 4);
}

bool dayCountFromDates(db::Query& contract)
{
    const QDate out = contract.fieldByName(QStringLiteral("Cikis_Tarihi")).asDate();
    const QDate back = contract.fieldByName(QStringLiteral("Donus_Tarihi")).asDate();
    // An emptied date is the zero date: counting days from it gives nonsense (about -46,000).
    if (db::isZeroDate(out) || db::isZeroDate(back))
        return false;
    db::Field& gun = contract.fieldByName(QStringLiteral("Gun"));
    const qint64 days = rentalDays(out, back);
    if (gun.asInteger() != days)
        gun.setAsInteger(days);
    return true;
}

} // namespace contract
