#pragma once

#include <QString>
#include <functional>

namespace db {
class Query;
}

namespace contract {

// Keeps a contract's days and money consistent: the day count with the dates, the rent with
// the daily rate, the extras total with the five extras and their modes, and total, tax and
// grand total with all of these. Works on the current row of the contract data set only;
// amounts are kept exactly as computed (the display rounds).
class Pricing {
public:
    // `perDayText`: the text of the per-day charge mode as the current translation has it.
    Pricing(db::Query& contract, std::function<QString()> perDayText);

    // Binds the column-change rules: extras and their modes -> Ek_Tutar_Hesapla, extras total
    // -> Toplam_Hesapla, grand total -> the grand-total rule.
    void install();

    void Ek_Tutar_Hesapla();
    // What extra `index` (0 to 4) adds to the extras total: its amount, times the day count
    // when it is charged per day.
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

private:
    double number(const char* column) const;
    void setNumber(const char* column, double value);
    bool editing() const;
    bool bothDatesGiven() const;
    double dueDate() const;    // out date plus the day count, as a date serial
    qint64 daysBetween() const; // whole days from the out date to the return date
    void setRentAndDailyRate(double rent);

    db::Query& m_q;
    std::function<QString()> m_perDay;
    bool m_inToplamHesapla = false;
};

// The day count follows the dates: whole days from the out date to the return date (a date
// that carries a time of day counts by its day), unless the count already leads from the one
// to the other. False, with nothing written, while either date is empty.
bool dayCountFromDates(db::Query& contract);

} // namespace contract
