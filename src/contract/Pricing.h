#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <functional>

namespace db {
class Query;
}

namespace contract {

// Keeps a contract's days and money consistent: the day count with the dates, the rent with
// the daily rate, the extras total with the five extras and their modes, and total, tax and
// grand total with all of these. Works on the current row of the contract data set only.
// Every amount a rule computes is written rounded to the kurus (half away from zero), so that
// total + tax = grand total and days x daily rate = rent to the kurus, as printed; a daily rate
// derived from a rent keeps the decimals (two to four) that give the rent back. What the clerk
// typed is kept as typed.
class Pricing {
public:
    // `perDayText`: the text of the per-day charge mode as the current translation has it.
    Pricing(db::Query& contract, std::function<QString()> perDayText);

    // Binds the column-change rules: extras and their modes -> Ek_Tutar_Hesapla, extras total
    // -> Toplam_Hesapla, grand total -> the grand-total rule.
    void install();

    void Ek_Tutar_Hesapla();
    // What extra `index` (0 to 4) adds to the extras total: its amount, times the day count
    // when it is charged per day, to the kurus.
    double extraCharge(int index) const;
    void Toplam_Hesapla();
    void grandTotalRule();

    // Rules that run when the focus leaves a box; each does nothing while the contract is
    // only shown (nothing can have been typed there).
    void outDateLeft();    // then Ek_Tutar_Hesapla
    void dayCountLeft();   // then Ek_Tutar_Hesapla
    void returnDateLeft(); // then Ek_Tutar_Hesapla
    void dailyRateLeft();  // then Toplam_Hesapla
    void rentLeft();       // then Toplam_Hesapla
    void totalLeft();      // then Toplam_Hesapla
    void taxRateLeft();    // Toplam_Hesapla: tax and grand total follow the contract's own rate

    // The rental goes on to `back` at `time` (invalid: no time): unlike a corrected return date,
    // the daily rate stays and the rent grows with the days; per-day extras and the totals
    // follow. The contract must be in editing and `back` not before its out date.
    void extendTo(const QDate& back, const QTime& time);

private:
    double number(const char* column) const;
    void setNumber(const char* column, double value);
    void setMoney(const char* column, double value); // rounded to the kurus
    qint64 dayCount() const;
    bool editing() const;
    bool bothDatesGiven() const;
    double dueDate() const;     // out date plus the day count, as a date serial
    qint64 daysBetween() const; // whole days from the out date to the return date
    // The return date is where the day count leads (a same-day rental counts its one day).
    bool returnMatchesDays() const;
    void setRentAndDailyRate(double rent);
    // The daily rate follows the rent, unless it gives that rent already.
    void followRent(double rent);

    db::Query& m_q;
    std::function<QString()> m_perDay;
    bool m_inToplamHesapla = false;
};

// Days of a rental from `out` to `back`: whole days between the dates, negative when the return
// is before the out date; a rental of less than a day (both on one date) counts one.
qint64 rentalDays(const QDate& out, const QDate& back);

// The daily rate for `rent` over `days` (> 0): the fewest decimals, two to four, with which
// days x rate gives the rent to the kurus (four when none does, on rentals of over 100 days).
double dailyRateFor(double rent, qint64 days);

// The day count follows the dates: whole days from the out date to the return date (a date
// that carries a time of day counts by its day; both on one date count one day), unless the
// count already says so. False, with nothing written, while either date is empty.
bool dayCountFromDates(db::Query& contract);

} // namespace contract
