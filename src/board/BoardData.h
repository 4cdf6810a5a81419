#pragma once

#include "controls/TimeLine.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace db {
class Connection;
}
namespace i18n {
struct MessageTexts;
}

namespace board {

// A contract's state as the board colours it (the vehicle planner colours alike).
using RentalState = ui::timeline::RentalState;

// One row of the board: a plate of the stored contracts, with the make and type of its latest one.
struct Vehicle {
    QString plate;
    QString make;
    QString type;
};

// A moment as the office's clock reads it, without a time zone: the stored dates and times
// carry none, and comparing them in local time would ask the zone rules at every step.
inline QDateTime wallClock(const QDateTime& at) { return QDateTime(at.date(), at.time(), Qt::UTC); }

// One contract as a bar: from its out moment to its return moment (a missing time: the whole
// day), as wall-clock moments (wallClock).
struct Rental {
    qint64 number = 0;
    QString plate;
    QDateTime out;
    QDateTime back;
    RentalState state = RentalState::Other;
    QString stateText;
    QString driver;
    QString renter;
    QString phone;

    // Still on rent after its return moment.
    bool isLate(const QDateTime& now) const
    {
        return state == RentalState::OnRent && back.isValid() && back < wallClock(now);
    }
    // Where its bar ends: a late car is still out, so its bar runs on through today.
    QDateTime shownBack(const QDateTime& now) const
    {
        return isLate(now) ? QDateTime(now.date(), QTime(23, 59, 59), Qt::UTC) : back;
    }
    // Whole days late at `now` (a part of a day counts as one).
    int daysLate(const QDateTime& now) const;
};

// What the top of the board says, for today at `now`: vehicles on rent, vehicles reserved (not
// on rent), contracts late, and vehicles with neither.
struct Counts {
    int onRent = 0;
    int reserved = 0;
    int late = 0;
    int freeToday = 0;
};

// The board's reads. Each is one statement with bound values; texts typed by the clerk never
// reach the database (the filter works on the rows read).
class BoardData {
public:
    BoardData(db::Connection& connection, const i18n::MessageTexts& texts);

    // Every plate of the stored contracts once, in Turkish alphabetical order. One index step a
    // plate, so a long history costs no more than its fleet.
    QList<Vehicle> readVehicles() const;
    // The contracts touching the days `first` .. `first + days - 1`, by the out-date and
    // return-date indexes.
    QList<Rental> readPeriod(const QDate& first, int days) const;
    // The contracts on rent whose return moment is before `now`, however long ago, read on the
    // index of the state and return date.
    QList<Rental> readLate(const QDateTime& now) const;
    // The statement readLate runs (to check how the database plans it).
    static QString lateSql();

    // The statement readPeriod runs (to check how the database plans it).
    static QString periodSql();

    RentalState stateOf(const QString& text) const;

private:
    db::Connection& m_connection;
    const i18n::MessageTexts& m_texts;
};

// Adds the late contracts whose bar, running on to now, reaches into the period and are not
// there yet: the period's own read finds a contract by its return date, which a late one has
// passed.
void mergeLate(QList<Rental>& period, const QList<Rental>& late, const QDate& first, int days, const QDateTime& now);

// Counts for today from the contracts touching today (late ones merged) and the fleet.
Counts countToday(const QList<Vehicle>& vehicles, const QList<Rental>& today, const QDateTime& now);

// The same key for every spelling of a plate (spaces and letter case ignored, Turkish letters as
// ASCII), as the lookups compare plates.
QString plateKey(const QString& plate);

// True when `text` is empty or the plate, make or type begins with it, letters folded as the
// searches fold them, "%" and "_" wildcards as in the searches.
bool matchesFilter(const Vehicle& vehicle, const QString& text);

} // namespace board
