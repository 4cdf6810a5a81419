#pragma once

#include <QMetaObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace db {
class Query;
}

namespace contract {

// Fills a person's or a vehicle's columns from the latest stored contract that carries the
// same identity number or plate. Renter and first driver may be one person: each fills the
// other when it is empty, and the fill-in mode keeps them from setting each other off. A new
// contract's out readings (km, fuel) start where the car's latest contract brought it back.
class FillIn {
public:
    // `lookup(column, value)` leaves `history` on the contract found (the history lookup).
    FillIn(db::Query& contract, db::Query& history, std::function<void(const QString&, const QString&)> lookup);
    ~FillIn();
    FillIn(const FillIn&) = delete;
    FillIn& operator=(const FillIn&) = delete;

    // Binds the four fill-ins to the changes of their key columns.
    void install();

    // "KIMLIK": the renter's number is being written by a fill-in; "SURUCU": the first
    // driver's; "HAYIR" or empty: neutral.
    QString Doldurma_Modu;

    void renter();       // TC_Kimlik_No changed
    void firstDriver();  // Surucu_TC_Kimlik changed
    void secondDriver(); // Sofor2_TC_Kimlik changed
    void vehicle();      // Arac_Plaka changed

private:
    enum class Role { FirstDriver, SecondDriver };
    QString found(const char* column) const;
    bool foundAny() const;
    void copyText(const char* target, const char* source);
    void copyRenter();
    void copyDriver(bool toSecond, Role from);
    // The out reading `target` of a new contract from the found contract's return reading
    // `source`: into an empty box, or over what this fill-in wrote there before (another plate
    // typed); never over a reading the clerk typed.
    void fillReading(const char* target, const char* source, QVariant& filled);

    db::Query& m_contract;
    db::Query& m_history;
    std::function<void(const QString&, const QString&)> m_lookup;
    // What the vehicle fill-in wrote into the new contract's out readings (null: nothing).
    QVariant m_filledKm;
    QVariant m_filledFuel;
    QMetaObject::Connection m_stateWatch;
};

} // namespace contract
