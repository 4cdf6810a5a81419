#include "BoardData.h"

#include "db/Query.h"
#include "db/SqlDialect.h"
#include "i18n/MessageTexts.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace board {

namespace {

const QString kColumns = QStringLiteral("Kimlik, Arac_Plaka, Cikis_Tarihi, Cikis_Saati, Donus_Tarihi, Donus_Saati, "
                                        "Dondu, Surucu_Ad_Soyad, Ad, Soyad, Kir_Tel");

QDateTime moment(const db::Field& date, const db::Field& time, bool end)
{
    const QDate d = date.asDate();
    if (!d.isValid() || db::isZeroDate(d))
        return QDateTime();
    const QTime t = time.isNull() ? QTime() : time.asTime();
    if (t.isValid())
        return QDateTime(d, t);
    return QDateTime(d, end ? QTime(23, 59, 59) : QTime(0, 0));
}

} // namespace

int Rental::daysLate(const QDateTime& now) const
{
    if (!isLate(now))
        return 0;
    const qint64 secs = back.secsTo(now);
    return int((secs + 86399) / 86400);
}

BoardData::BoardData(db::Connection& connection, const i18n::MessageTexts& texts)
    : m_connection(connection), m_texts(texts)
{
}

RentalState BoardData::stateOf(const QString& text) const
{
    // Stored as typed in the state list: compare as the column does, without letter case.
    auto same = [&](const QString& t) {
        return !t.isEmpty() && db::SqlDialect::foldCase(t) == db::SqlDialect::foldCase(text);
    };
    if (same(m_texts.Kirada))
        return RentalState::OnRent;
    if (same(m_texts.Rezervasyon))
        return RentalState::Reserved;
    if (same(m_texts.Dondu))
        return RentalState::Returned;
    return RentalState::Other;
}

QList<Vehicle> BoardData::readVehicles() const
{
    db::Query q(m_connection, QStringLiteral("ADOQueryFilo"));
    // Each next plate is one step on the plate index; its make and type come from its latest
    // contract, another step.
    q.addLine(QStringLiteral("With Recursive Plakalar(Plaka) As ("));
    q.addLine(QStringLiteral("  Select min(Arac_Plaka) From Sozlesme Where Arac_Plaka>''"));
    q.addLine(QStringLiteral("  Union All"));
    q.addLine(QStringLiteral("  Select (Select min(Arac_Plaka) From Sozlesme Where Arac_Plaka>Plaka) From Plakalar"
                             " Where Plaka Is Not Null)"));
    q.addLine(QStringLiteral("Select Plaka As Arac_Plaka,"));
    q.addLine(
        QStringLiteral("  (Select Marka From Sozlesme Where Arac_Plaka=Plaka Order by Kimlik Desc Limit 1) As Marka,"));
    q.addLine(
        QStringLiteral("  (Select Tip From Sozlesme Where Arac_Plaka=Plaka Order by Kimlik Desc Limit 1) As Tip"));
    q.addLine(QStringLiteral("From Plakalar Where Plaka Is Not Null"));
    q.addLine(QStringLiteral("Order by Plaka COLLATE %1").arg(QLatin1String(db::SqlDialect::turkishCollation())));
    q.open();
    QList<Vehicle> out;
    out.reserve(q.recordCount());
    const int plate = q.fieldIndex(QStringLiteral("Arac_Plaka"));
    const int make = q.fieldIndex(QStringLiteral("Marka"));
    const int type = q.fieldIndex(QStringLiteral("Tip"));
    for (int r = 0; r < q.recordCount(); ++r) {
        Vehicle v {q.valueAt(r, plate).toString().trimmed(), q.valueAt(r, make).toString(),
                   q.valueAt(r, type).toString()};
        if (!v.plate.isEmpty())
            out << v;
    }
    return out;
}

QString BoardData::periodSql()
{
    // Two disjoint parts, each a range on one date index: contracts going out in the period, and
    // those out before it and not back before its first day ("+" keeps the second part on the
    // return-date index, narrow for the days around today).
    return QStringLiteral("Select %1 From Sozlesme Where Cikis_Tarihi>=:Ilk and Cikis_Tarihi<:Sonraki\n"
                          "Union All\n"
                          "Select %1 From Sozlesme Where Donus_Tarihi>=:Ilk and +Cikis_Tarihi<:Ilk")
        .arg(kColumns);
}

namespace {

QList<Rental> readRentals(db::Query& q, const BoardData& data)
{
    QList<Rental> out;
    out.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next()) {
        Rental r;
        r.number = q.fieldByName(QStringLiteral("Kimlik")).asInteger();
        r.plate = q.fieldByName(QStringLiteral("Arac_Plaka")).asString().trimmed();
        r.out =
            moment(q.fieldByName(QStringLiteral("Cikis_Tarihi")), q.fieldByName(QStringLiteral("Cikis_Saati")), false);
        r.back =
            moment(q.fieldByName(QStringLiteral("Donus_Tarihi")), q.fieldByName(QStringLiteral("Donus_Saati")), true);
        r.stateText = q.fieldByName(QStringLiteral("Dondu")).asString();
        r.state = data.stateOf(r.stateText);
        r.driver = q.fieldByName(QStringLiteral("Surucu_Ad_Soyad")).asString();
        r.renter = (q.fieldByName(QStringLiteral("Ad")).asString() + QLatin1Char(' ')
                    + q.fieldByName(QStringLiteral("Soyad")).asString())
                       .trimmed();
        r.phone = q.fieldByName(QStringLiteral("Kir_Tel")).asString();
        // A contract without both days or without a vehicle has no place on the board.
        if (r.out.isValid() && r.back.isValid() && !r.plate.isEmpty())
            out << r;
    }
    return out;
}

} // namespace

QList<Rental> BoardData::readPeriod(const QDate& first, int days) const
{
    db::Query q(m_connection, QStringLiteral("ADOQueryDonem"));
    q.setSql(periodSql());
    q.setParam(QStringLiteral("Ilk"), first);
    q.setParam(QStringLiteral("Sonraki"), first.addDays(std::max(1, days))); // dates may carry a time of day
    q.open();
    return readRentals(q, *this);
}

QList<Rental> BoardData::readLate(const QDateTime& now) const
{
    db::Query q(m_connection, QStringLiteral("ADOQueryGeciken"));
    q.addLine(QStringLiteral("Select %1 From Sozlesme").arg(kColumns));
    q.addLine(QStringLiteral("Where Donus_Tarihi>=:Geri and Donus_Tarihi<:Yarin and Dondu=:Kirada"));
    q.addLine(QStringLiteral("Order by Donus_Tarihi, Kimlik"));
    q.setParam(QStringLiteral("Geri"), now.date().addDays(-LateLookBackDays));
    q.setParam(QStringLiteral("Yarin"), now.date().addDays(1));
    q.setParam(QStringLiteral("Kirada"), m_texts.Kirada);
    q.open();
    QList<Rental> out;
    for (const Rental& r : readRentals(q, *this)) {
        if (r.isLate(now))
            out << r;
    }
    return out;
}

void mergeLate(QList<Rental>& period, const QList<Rental>& late, const QDate& first, int days, const QDateTime& now)
{
    QSet<qint64> present;
    for (const Rental& r : std::as_const(period))
        present.insert(r.number);
    const QDateTime start(first, QTime(0, 0));
    const QDateTime end(first.addDays(days), QTime(0, 0));
    for (const Rental& r : late) {
        if (!present.contains(r.number) && r.out < end && r.shownBack(now) >= start)
            period << r;
    }
}

Counts countToday(const QList<Vehicle>& vehicles, const QList<Rental>& today, const QDateTime& now)
{
    Counts c;
    const QDateTime dayStart(now.date(), QTime(0, 0));
    const QDateTime dayEnd(now.date().addDays(1), QTime(0, 0));
    QSet<QString> onRent, reserved;
    for (const Rental& r : today) {
        if (r.isLate(now))
            ++c.late;
        const bool touches = r.out < dayEnd && r.shownBack(now) >= dayStart;
        if (!touches)
            continue;
        if (r.state == RentalState::OnRent)
            onRent.insert(plateKey(r.plate));
        else if (r.state == RentalState::Reserved)
            reserved.insert(plateKey(r.plate));
    }
    for (const QString& p : std::as_const(onRent))
        reserved.remove(p);
    c.onRent = int(onRent.size());
    c.reserved = int(reserved.size());
    int free = 0;
    for (const Vehicle& v : vehicles) {
        const QString key = plateKey(v.plate);
        if (!onRent.contains(key) && !reserved.contains(key))
            ++free;
    }
    c.freeToday = free;
    return c;
}

QString plateKey(const QString& plate) { return db::SqlDialect::foldCase(plate.trimmed()); }

bool matchesFilter(const Vehicle& vehicle, const QString& text)
{
    if (text.isEmpty())
        return true;
    // As the searches' "like ... %": the text begins the value, "%" any run, "_" one character.
    QString pattern = QStringLiteral("^");
    for (const QChar c : db::SqlDialect::foldCase(text)) {
        if (c == QLatin1Char('%'))
            pattern += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            pattern += QLatin1Char('.');
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
    for (const QString& value : {vehicle.plate, vehicle.make, vehicle.type}) {
        if (re.match(db::SqlDialect::foldCase(value)).hasMatch())
            return true;
    }
    return false;
}

} // namespace board
