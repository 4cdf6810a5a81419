#include "WhoHadIt.h"

#include "db/Connection.h"
#include "db/Field.h"
#include "db/Plate.h"
#include "db/Query.h"
#include "i18n/MessageTexts.h"

#include <algorithm>

namespace search {

namespace {

// Where a rental's time with the car ends: its planned return. When the desk records the
// actual return, these two name its columns instead and nothing else changes.
const QString kEndDate = QStringLiteral("Donus_Tarihi");
const QString kEndTime = QStringLiteral("Donus_Saati");

const QString kColumns = QStringLiteral(
    "Kimlik, Arac_Plaka, Cikis_Tarihi, Cikis_Saati, %1, %2, Dondu, Ad, Soyad, TC_Kimlik_No, Kir_Tel, Is_Tel, Kir_Adres,"
    " Surucu_Ad_Soyad, Surucu_TC_Kimlik, Ehliyet_No, Sofor2_Ad_Soyad, Sofor2_TC_Kimlik, Marka, Tip");

// A stored date with its time of day, to the minute shown; without a time, the day's first
// moment (`endOfDay` false) or its last. Invalid for an empty date.
QDateTime moment(const db::Query& q, const QString& dateField, const QString& timeField, bool endOfDay, bool* timed)
{
    const db::Field& date = q.fieldByName(dateField);
    const db::Field& time = q.fieldByName(timeField);
    *timed = !time.isNull();
    if (date.isNull() || db::isZeroDate(date.asDate()))
        return QDateTime();
    if (time.isNull())
        return QDateTime(date.asDate(), endOfDay ? QTime(23, 59, 59, 999) : QTime(0, 0), Qt::UTC);
    const QTime t = time.asTime();
    return QDateTime(date.asDate(), QTime(t.hour(), t.minute()), Qt::UTC); // the minute shown is the minute meant
}

QString joined(const QString& a, const QString& b) { return (a.trimmed() + QLatin1Char(' ') + b.trimmed()).trimmed(); }

} // namespace

QString plateCondition(db::Engine engine)
{
    return db::plate::keyOf(QStringLiteral("Arac_Plaka"), engine) + QStringLiteral("=:Plaka");
}

QString plateParameter(const QString& typed) { return db::plate::key(typed); }

void prepareWhoHadIt(db::Query& query, const QString& plate, const QDate& day)
{
    query.close();
    query.clearSql();
    query.clearParams();
    query.addLine(QStringLiteral("Select %1 From Sozlesme").arg(kColumns.arg(kEndDate, kEndTime)));
    // The car's contracts (however its plate was typed) gone out in the longest rental before
    // the day: one range of the index of the plate's key and the dates, which also leaves out
    // those back before the day. A return date missing: still out.
    query.addLine(QStringLiteral("Where %1 and Cikis_Tarihi>=:Ilk and Cikis_Tarihi<:Sonraki")
                      .arg(plateCondition(query.connection().engine())));
    query.addLine(QStringLiteral("and (%1>=:Gun or %1 Is Null)").arg(kEndDate)); // the few rows found are sorted below
    query.setParam(QStringLiteral("Plaka"), plateParameter(plate));
    query.setParam(QStringLiteral("Ilk"), day.addDays(-LongestRentalDays));
    query.setParam(QStringLiteral("Sonraki"), day.addDays(1)); // dates may carry a time of day
    query.setParam(QStringLiteral("Gun"), day);
}

QList<Holder> whoHadIt(db::Connection& connection, const i18n::MessageTexts& texts, const QString& plate,
                       const QDate& day, const QTime& time)
{
    using ui::timeline::RentalState;
    QList<Holder> found;
    if (plate.trimmed().isEmpty() || !day.isValid())
        return found;
    // The time asked about: one minute, or the whole day.
    const QDateTime from(day, time.isValid() ? QTime(time.hour(), time.minute()) : QTime(0, 0), Qt::UTC);
    const QDateTime to = time.isValid() ? from : QDateTime(day, QTime(23, 59, 59, 999), Qt::UTC);

    db::Query q(connection, QStringLiteral("ADOQueryKim_Kullaniyordu"));
    prepareWhoHadIt(q, plate, day);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        Holder h;
        h.stateText = q.fieldByName(QStringLiteral("Dondu")).asString();
        h.state = ui::timeline::rentalStateOf(h.stateText, texts);
        if (h.state == RentalState::Other)
            continue; // cancelled, or no state at all: no rental
        h.out = moment(q, QStringLiteral("Cikis_Tarihi"), QStringLiteral("Cikis_Saati"), false, &h.outTimed);
        h.back = moment(q, kEndDate, kEndTime, true, &h.backTimed);
        h.backKnown = h.back.isValid();
        if (!h.out.isValid())
            continue;
        if (h.backKnown && h.back < h.out) {
            // Dates typed the wrong way round: the rental is the time between them.
            std::swap(h.out, h.back);
            std::swap(h.outTimed, h.backTimed);
        }
        // Out and back are the car's at the minutes they name: back at 08:00 had it at 08:00.
        if (h.out > to || (h.backKnown && h.back < from))
            continue;
        h.number = q.fieldByName(QStringLiteral("Kimlik")).asInteger();
        h.plate = q.fieldByName(QStringLiteral("Arac_Plaka")).asString();
        h.renter =
            joined(q.fieldByName(QStringLiteral("Ad")).asString(), q.fieldByName(QStringLiteral("Soyad")).asString());
        h.renterId = q.fieldByName(QStringLiteral("TC_Kimlik_No")).asString();
        h.renterPhone = q.fieldByName(QStringLiteral("Kir_Tel")).asString();
        h.workPhone = q.fieldByName(QStringLiteral("Is_Tel")).asString();
        h.renterAddress = q.fieldByName(QStringLiteral("Kir_Adres")).asString();
        h.driver = q.fieldByName(QStringLiteral("Surucu_Ad_Soyad")).asString();
        h.driverId = q.fieldByName(QStringLiteral("Surucu_TC_Kimlik")).asString();
        h.driverLicence = q.fieldByName(QStringLiteral("Ehliyet_No")).asString();
        h.driver2 = q.fieldByName(QStringLiteral("Sofor2_Ad_Soyad")).asString();
        h.driver2Id = q.fieldByName(QStringLiteral("Sofor2_TC_Kimlik")).asString();
        h.make = q.fieldByName(QStringLiteral("Marka")).asString();
        h.type = q.fieldByName(QStringLiteral("Tip")).asString();
        found << h;
    }
    // A hand-over: one came back at the minute the next went out, within the time asked about.
    for (Holder& a : found) {
        for (Holder& b : found) {
            if (&a != &b && a.backKnown && a.backTimed && b.outTimed && a.back == b.out && a.back >= from
                && a.back <= to) {
                a.handOverAt = a.back;
                b.handOverAt = a.back;
            }
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Holder& a, const Holder& b) {
        return a.out != b.out ? a.out < b.out : a.number < b.number;
    });
    return found;
}

} // namespace search
