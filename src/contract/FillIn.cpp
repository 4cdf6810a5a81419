#include "FillIn.h"

#include "db/Field.h"
#include "db/Query.h"

namespace contract {

namespace {

// Driver columns in copy order: first driver, second driver.
struct DriverColumn {
    const char* first;
    const char* second;
    bool date;
};
const DriverColumn kDriver[] = {
    {"Surucu_Ad_Soyad", "Sofor2_Ad_Soyad", false},
    {"Dogum_Yeri", "Sofor2_Dog_Yer", false},
    {"Dogum_Tar", "Sofor2_Dog_Tar", true},
    {"Ehliyet_No", "Sofor2_Ehliyet_No", false},
    {"Ehliyet_Ver_Yer", "Sofor2_Ehliyet_Ver_Yer", false},
    {"Ehliyet_Tar", "Sofor2_Ehliyet_Tar", true},
    {"Ehliyet_Exp_Date", "Sofor2_Exp_Date", true},
};
const char* const kRenter[] = {"Ad", "Soyad", "Kir_Tel", "Kir_Adres", "Is_Adres", "Is_Tel", "Pasaport_No", "Ulke"};
const char* const kVehicle[] = {"Marka", "Tip", "Model", "Renk"};

// Sets the fill-in mode for the assignments of one step and back to neutral afterwards, also
// when a step fails: a failed lookup must not leave the other fill-in switched off.
class ModeScope {
public:
    ModeScope(QString& mode, const char* during) : m_mode(mode) { m_mode = QLatin1String(during); }
    ~ModeScope() { m_mode = QStringLiteral("HAYIR"); }
    ModeScope(const ModeScope&) = delete;
    ModeScope& operator=(const ModeScope&) = delete;

private:
    QString& m_mode;
};

} // namespace

FillIn::FillIn(db::Query& contract, db::Query& history, std::function<void(const QString&, const QString&)> lookup)
    : m_contract(contract), m_history(history), m_lookup(std::move(lookup))
{
    // What the fill-in wrote belongs to one new contract: stored, cancelled or left, it is
    // forgotten, so a later contract's typed reading is never taken for it.
    m_stateWatch = QObject::connect(&m_contract, &db::Query::stateChanged, [this] {
        if (m_contract.state() != db::Query::State::Insert) {
            m_filledKm.clear();
            m_filledFuel.clear();
        }
    });
}

FillIn::~FillIn() { QObject::disconnect(m_stateWatch); }

void FillIn::install()
{
    // A second driver's columns receive the first driver's texts (and back): they take as long
    // a text as the first driver's columns (VARCHAR(255)), so a copy never stops half-way.
    for (const DriverColumn& c : kDriver) {
        if (!c.date)
            m_contract.setTextWidth(QLatin1String(c.second), 255);
    }
    m_contract.setFieldChangeHandler(QStringLiteral("TC_Kimlik_No"), [this](db::Field&) { renter(); });
    m_contract.setFieldChangeHandler(QStringLiteral("Surucu_TC_Kimlik"), [this](db::Field&) { firstDriver(); });
    m_contract.setFieldChangeHandler(QStringLiteral("Sofor2_TC_Kimlik"), [this](db::Field&) { secondDriver(); });
    m_contract.setFieldChangeHandler(QStringLiteral("Arac_Plaka"), [this](db::Field&) { vehicle(); });
}

QString FillIn::found(const char* column) const { return m_history.fieldByName(QLatin1String(column)).asString(); }

bool FillIn::foundAny() const { return m_history.isActive() && !m_history.isEmpty(); }

void FillIn::copyText(const char* target, const char* source)
{
    m_contract.fieldByName(QLatin1String(target)).setAsString(found(source));
}

void FillIn::copyRenter()
{
    for (const char* c : kRenter)
        copyText(c, c);
}

void FillIn::copyDriver(bool toSecond, Role from)
{
    for (const DriverColumn& c : kDriver) {
        const char* target = toSecond ? c.second : c.first;
        const char* source = from == Role::SecondDriver ? c.second : c.first;
        if (c.date)
            m_contract.fieldByName(QLatin1String(target))
                .setAsDateTime(m_history.fieldByName(QLatin1String(source)).asDateTime());
        else
            copyText(target, source);
    }
}

void FillIn::renter()
{
    if (Doldurma_Modu == QLatin1String("KIMLIK"))
        return;
    const QString value = m_contract.fieldByName(QStringLiteral("TC_Kimlik_No")).asString();
    if (value.isEmpty())
        return;
    m_lookup(QStringLiteral("TC_Kimlik_No"), value);
    copyRenter(); // also when nothing was found: the renter's details become empty
    if (!m_contract.fieldByName(QStringLiteral("Surucu_TC_Kimlik")).asString().isEmpty())
        return;
    ModeScope mode(Doldurma_Modu, "SURUCU");
    if (found("TC_Kimlik_No") == found("Surucu_TC_Kimlik")) {
        // In that contract the renter drove: the first driver is the renter.
        copyText("Surucu_TC_Kimlik", "Surucu_TC_Kimlik");
        copyDriver(false, Role::FirstDriver);
    } else {
        m_contract.fieldByName(QStringLiteral("Surucu_TC_Kimlik")).setAsString(found("TC_Kimlik_No"));
        m_contract.fieldByName(QStringLiteral("Surucu_Ad_Soyad"))
            .setAsString(found("Ad") + QLatin1Char(' ') + found("Soyad"));
    }
}

void FillIn::firstDriver()
{
    if (Doldurma_Modu == QLatin1String("SURUCU"))
        return;
    const QString value = m_contract.fieldByName(QStringLiteral("Surucu_TC_Kimlik")).asString();
    if (value.isEmpty())
        return;
    Role role = Role::FirstDriver;
    m_lookup(QStringLiteral("Surucu_TC_Kimlik"), value);
    if (!foundAny()) {
        m_lookup(QStringLiteral("Sofor2_TC_Kimlik"), value);
        if (!foundAny())
            return; // nobody drove with this number: nothing changes
        role = Role::SecondDriver;
    }
    copyDriver(false, role);
    const char* asDriver = role == Role::FirstDriver ? "Surucu_TC_Kimlik" : "Sofor2_TC_Kimlik";
    if (found("TC_Kimlik_No") == found(asDriver)
        && m_contract.fieldByName(QStringLiteral("TC_Kimlik_No")).asString().isEmpty()) {
        // The driver also rented then: the renter is the driver.
        ModeScope mode(Doldurma_Modu, "KIMLIK");
        copyText("TC_Kimlik_No", "TC_Kimlik_No");
        copyRenter();
    }
}

void FillIn::secondDriver()
{
    const QString value = m_contract.fieldByName(QStringLiteral("Sofor2_TC_Kimlik")).asString();
    if (value.isEmpty())
        return;
    m_lookup(QStringLiteral("Surucu_TC_Kimlik"), value);
    if (foundAny()) {
        copyDriver(true, Role::FirstDriver);
        return;
    }
    m_lookup(QStringLiteral("Sofor2_TC_Kimlik"), value);
    if (foundAny())
        copyDriver(true, Role::SecondDriver);
}

void FillIn::vehicle()
{
    const QString value = m_contract.fieldByName(QStringLiteral("Arac_Plaka")).asString();
    if (value.isEmpty())
        return;
    m_lookup(QStringLiteral("Arac_Plaka"), value);
    for (const char* c : kVehicle)
        copyText(c, c); // an unknown plate empties make, type, model and colour
    // A stored contract keeps its own readings: only a new one starts from the car's last return.
    if (m_contract.state() != db::Query::State::Insert)
        return;
    fillReading("Cikis_Km", "Donus_Km", m_filledKm);
    fillReading("Cikis_Ben", "Donus_Ben", m_filledFuel);
}

void FillIn::fillReading(const char* target, const char* source, QVariant& filled)
{
    db::Field& box = m_contract.fieldByName(QLatin1String(target));
    const bool empty = box.isNull() || (!box.isNumeric() && box.asString().isEmpty());
    if (!empty && !(filled.isValid() && box.value() == filled))
        return; // the clerk's own reading
    // The car's return reading, when its latest contract has one (a car still out has none).
    const db::Field* back = foundAny() ? m_history.findField(QLatin1String(source)) : nullptr;
    const bool known = back && !back->isNull() && (back->isNumeric() || !back->asString().isEmpty());
    if (known) {
        box.setValue(back->value());
        filled = box.value();
    } else if (!empty) {
        box.clear(); // the reading came with another plate: not this car's
        filled.clear();
    }
}

} // namespace contract
