#pragma once

#include "controls/TimeLine.h"
#include "db/SqlDialect.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

namespace db {
class Connection;
class Query;
} // namespace db

namespace i18n {
struct MessageTexts;
}

namespace search {

// The statements that look a vehicle up by a plate typed by the clerk: the condition on the
// parameter :Plaka (the plate's key, on its index), and the value bound to it.
QString plateCondition(db::Engine engine);
QString plateParameter(const QString& typed);

// A contract that had the car at the time asked about, with the people a fine or a toll is
// about.
struct Holder {
    qint64 number = 0;
    QString plate; // as stored
    // Out and back to the minute, as wall-clock moments; a side without a time of day takes the
    // whole day (out from its first moment, back at its last).
    QDateTime out;
    QDateTime back;
    bool outTimed = false;
    bool backTimed = false;
    bool backKnown = true; // false: no return date entered, so the car may still be out
    QString stateText;
    ui::timeline::RentalState state = ui::timeline::RentalState::Other;
    // The minute it came back as another went out, or went out as another came back: both had
    // the car then (a hand-over). Invalid when there is none in the time asked about.
    QDateTime handOverAt;
    QString renter;
    QString renterId;
    QString renterPhone;
    QString workPhone;
    QString renterAddress;
    QString driver;
    QString driverId;
    QString driverLicence;
    QString driver2;
    QString driver2Id;
    QString make;
    QString type;

    bool isHandOver() const { return handOverAt.isValid(); }
    bool isReservation() const { return state == ui::timeline::RentalState::Reserved; }
};

// The longest rental the search reaches back for: contracts going out earlier than this many
// days before the day asked about are not read (so the plate's index is read over a bounded
// range of out dates, never its whole history).
constexpr int LongestRentalDays = 400;

// Puts the statement of whoHadIt with its parameters on `query` (the plan tests read it).
void prepareWhoHadIt(db::Query& query, const QString& plate, const QDate& day);

// The rentals of `plate` (as the plate condition matches it) whose time out covers `time` of
// `day`, or any moment of the day when `time` is invalid, in out order. On rent and returned
// contracts and reservations (whose car may have gone out unmarked); contracts of any other
// state are not rentals. Rentals meeting at a minute asked about are both listed, as a hand-over.
QList<Holder> whoHadIt(db::Connection& connection, const i18n::MessageTexts& texts, const QString& plate,
                       const QDate& day, const QTime& time = QTime());

} // namespace search
