#include "BoardData.h"

#include "db/Field.h"
#include "db/Plate.h"
#include "db/Statement.h"
#include "db/SqlDialect.h"
#include "i18n/MessageTexts.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace board {

namespace {

const QString kColumns = QStringLiteral("Kimlik, Arac_Plaka, Cikis_Tarihi, Cikis_Saati, Donus_Tarihi, Donus_Saati, "
                                        "Dondu, Surucu_Ad_Soyad, Ad, Soyad, Kir_Tel");

// Digits at `at` of `text` as a number; -1 when any is not a digit.
int digits(const QByteArray& text, int at, int count)
{
    int n = 0;
    for (int i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The stored shapes the codec writes ("2026-05-11", "2026-05-11 14:00:00", "14:00:00") read
// straight from their bytes: a period has thousands of them, and format parsing is slow. Any
// other shape goes to the codec.
QDateTime stored(const QByteArray& text)
{
    const int n = int(text.size());
    if (n == 8 && text[2] == ':' && text[5] == ':') {
        const QTime t(digits(text, 0, 2), digits(text, 3, 2), digits(text, 6, 2));
        if (t.isValid())
            return QDateTime(db::zeroDate(), t, Qt::UTC);
    }
    if ((n == 10 || n == 19) && text[4] == '-' && text[7] == '-') {
        const QDate d(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
        QTime t(0, 0);
        if (n == 19 && text[13] == ':' && text[16] == ':')
            t = QTime(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2));
        if (d.isValid() && t.isValid())
            return QDateTime(d, t, Qt::UTC);
    }
    return db::DateCodec::fromStorage(QString::fromUtf8(text));
}

// A stored date with its time of day; no time: the start or the end of the day.
QDateTime moment(const db::Statement& st, int dateColumn, int timeColumn, bool end)
{
    const QDateTime date = stored(st.utf8(dateColumn));
    if (!date.isValid() || db::isZeroDate(date.date()))
        return QDateTime();
    const QDateTime time = stored(st.utf8(timeColumn));
    // A time column holds a time alone; a date column may carry a time of its own.
    QTime t = time.isValid() ? time.time() : QTime();
    if (!t.isValid() && date.time() != QTime(0, 0))
        t = date.time();
    if (t.isValid())
        return QDateTime(date.date(), t, Qt::UTC);
    return QDateTime(date.date(), end ? QTime(23, 59, 59) : QTime(0, 0), Qt::UTC);
}

QString storedDate(const QDate& d) { return db::DateCodec::toStorage(QDateTime(d, QTime(0, 0)), db::FieldKind::Date); }

} // namespace

int Rental::daysLate(const QDateTime& now) const
{
    if (!isLate(now))
        return 0;
    const qint64 secs = back.secsTo(wallClock(now));
    return int((secs + 86399) / 86400);
}

BoardData::BoardData(db::Connection& connection, const i18n::MessageTexts& texts)
    : m_connection(connection), m_texts(texts)
{
}

RentalState BoardData::stateOf(const QString& text) const { return ui::timeline::rentalStateOf(text, m_texts); }

QList<Vehicle> BoardData::readVehicles() const
{
    // Each next plate is one step on the plate index; its make and type come from its latest
    // contract, another step.
    const QString sql =
        QStringLiteral("With Recursive Plakalar(Plaka) As ("
                       " Select min(Arac_Plaka) From Sozlesme Where Arac_Plaka>''"
                       " Union All"
                       " Select (Select min(Arac_Plaka) From Sozlesme Where Arac_Plaka>Plaka) From Plakalar"
                       " Where Plaka Is Not Null)"
                       " Select Plaka,"
                       " (Select Marka From Sozlesme Where Arac_Plaka=Plaka Order by Kimlik Desc Limit 1),"
                       " (Select Tip From Sozlesme Where Arac_Plaka=Plaka Order by Kimlik Desc Limit 1)"
                       " From Plakalar Where Plaka Is Not Null Order by Plaka COLLATE %1")
            .arg(QLatin1String(db::SqlDialect::turkishCollation()));
    db::Statement st(m_connection, sql, QStringLiteral("ADOQueryFilo"));
    QList<Vehicle> out;
    // One row per car however its plate was typed ("35abc123", "35 ABC 123"): the stored form
    // names it when one of the spellings has it.
    QHash<QString, qsizetype> rowOf;
    while (st.step()) {
        Vehicle v {st.text(0).trimmed(), st.text(1), st.text(2)};
        if (v.plate.isEmpty())
            continue;
        const QString key = plateKey(v.plate);
        const auto it = rowOf.constFind(key);
        if (it == rowOf.constEnd()) {
            rowOf.insert(key, out.size());
            out << v;
        } else if (v.plate == db::plate::storedForm(v.plate)) {
            out[*it].plate = v.plate;
        }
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

// Reads the rows of a statement selecting kColumns.
QList<Rental> readRentals(db::Statement& st, const BoardData& data)
{
    QList<Rental> out;
    while (st.step()) {
        Rental r;
        r.number = st.integer(0);
        r.plate = st.text(1).trimmed();
        r.out = moment(st, 2, 3, false);
        r.back = moment(st, 4, 5, true);
        r.stateText = st.text(6);
        r.state = data.stateOf(r.stateText);
        r.driver = st.text(7);
        r.renter = (st.text(8) + QLatin1Char(' ') + st.text(9)).trimmed();
        r.phone = st.text(10);
        // A contract without both days or without a vehicle has no place on the board.
        if (r.out.isValid() && r.back.isValid() && !r.plate.isEmpty())
            out << r;
    }
    return out;
}

} // namespace

QList<Rental> BoardData::readPeriod(const QDate& first, int days) const
{
    db::Statement st(m_connection, periodSql(), QStringLiteral("ADOQueryDonem"));
    st.bindText(QStringLiteral(":Ilk"), storedDate(first));
    st.bindText(QStringLiteral(":Sonraki"), storedDate(first.addDays(std::max(1, days)))); // dates may carry a time
    return readRentals(st, *this);
}

QString BoardData::lateSql()
{
    return QStringLiteral(
               "Select %1 From Sozlesme Where Dondu=:Kirada and Donus_Tarihi<:Yarin Order by Donus_Tarihi, Kimlik")
        .arg(kColumns);
}

QList<Rental> BoardData::readLate(const QDateTime& now) const
{
    db::Statement st(m_connection, lateSql(), QStringLiteral("ADOQueryGeciken"));
    st.bindText(QStringLiteral(":Yarin"), storedDate(now.date().addDays(1)));
    st.bindText(QStringLiteral(":Kirada"), m_texts.Kirada);
    QList<Rental> out;
    for (const Rental& r : readRentals(st, *this)) {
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
    const QDateTime start(first, QTime(0, 0), Qt::UTC);
    const QDateTime end(first.addDays(days), QTime(0, 0), Qt::UTC);
    for (const Rental& r : late) {
        if (!present.contains(r.number) && r.out < end && r.shownBack(now) >= start)
            period << r;
    }
}

Counts countToday(const QList<Vehicle>& vehicles, const QList<Rental>& today, const QDateTime& now)
{
    Counts c;
    const QDateTime dayStart(now.date(), QTime(0, 0), Qt::UTC);
    const QDateTime dayEnd(now.date().addDays(1), QTime(0, 0), Qt::UTC);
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

QString plateKey(const QString& plate) { return db::plate::key(plate); }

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
