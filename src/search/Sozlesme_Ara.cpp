/*
 * Contract search dialog. A filter row has a date range behind a checkbox and a plate box, and a
 * finder row has a contract number, a renter name and a button that opens the vehicle-history
 * dialog. BitBtn3Click rebuilds the query from every filled filter, combined with "and", and
 * reopens the list. runFilter wraps it and places the focus. The first list opens on first show,
 * not in the constructor. chosenContract gives the result: a contract picked directly by number or
 * through the vehicle-history dialog takes precedence over the selected grid row, and 0 means
 * nothing was chosen.
 */
#include "Sozlesme_Ara.h"

#include "Kim_Kullaniyordu.h"
#include "PrefixList.h"
#include "context/AppContext.h"
#include "controls/DateEdit.h"
#include "controls/DbGrid.h"
#include "controls/Guard.h"
#include "controls/Prompt.h"
#include "controls/StandardIcon.h"
#include "data/DataModule.h"
#include "db/Connection.h"
#include "db/Plate.h"
#include "db/Query.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The columns the list reads from each contract.
const char* const kColumns =
    "Kimlik, TC_Kimlik_No, Ad, Soyad, Dogum_Yeri, Dogum_Tar, Ehliyet_Ver_Yer, Ehliyet_No, Ehliyet_Tar, Surucu_Ad_Soyad,"
    " Kir_Adres, Kefil_Ad_Soyad, Kefil_Adres, Kir_Tel, Kefil_Tel, Arac_Plaka, Marka, Model, Tip, Renk, Cikis_Tarihi,"
    " Cikis_Saati, Donus_Tarihi, Donus_Saati, Cikis_Km, Donus_Km, Dondu, Aciklama, Surucu_TC_Kimlik, Cikis_Ist, Donus_Ist,"
    " Cikis_Ben, Donus_Ben";
} // namespace

TFormSozlesme_Ara::TFormSozlesme_Ara(ctx::AppContext& context, QWidget* parent)
    : SearchForm(context, parent, "FormSozlesme_Ara", "SOZ_ARA", "ADOQuerySozlesme_Ara")
{
    auto* filters = new QHBoxLayout;
    filters->setSpacing(6);
    CheckBox1 = new QCheckBox(QStringLiteral("Tarih"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Checked from the start, so the first list is limited to contracts leaving or returning
    // today.
    CheckBox1->setChecked(true);
    dxDateEdit1 = new ui::DateEdit(this);
    dxDateEdit1->setObjectName(QStringLiteral("dxDateEdit1"));
    dxDateEdit2 = new ui::DateEdit(this);
    dxDateEdit2->setObjectName(QStringLiteral("dxDateEdit2"));
    for (ui::DateEdit* d : {dxDateEdit1, dxDateEdit2})
        d->setFixedWidth(130);
    Label1 = new QLabel(QStringLiteral("Kiralanan_Arac"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(140);
    Label1->setBuddy(Edit1);
    BitBtn3 = new QPushButton(ui::standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Filtre"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // Enter on the button searches; it never falls through to OK.
    BitBtn3->setAutoDefault(true);
    filters->addWidget(CheckBox1);
    filters->addWidget(dxDateEdit1);
    filters->addWidget(dxDateEdit2);
    filters->addSpacing(16);
    filters->addWidget(Label1);
    filters->addWidget(Edit1);
    filters->addWidget(BitBtn3);
    filters->addStretch(1);

    // A contract by its number or its renter's name, and who had a car at a given minute.
    auto* finders = new QHBoxLayout;
    finders->setSpacing(6);
    auto* numberLabel = new QLabel(QStringLiteral("Soz_No"), this);
    numberBox = new QLineEdit(this);
    numberBox->setObjectName(QStringLiteral("EditNo"));
    numberBox->setFixedWidth(90);
    // At most 18 digits, so a typed number always fits in qint64, whose limit has 19 digits, and
    // toLongLong succeeds for any non-empty text.
    numberBox->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,18}")), numberBox));
    numberLabel->setBuddy(numberBox);
    auto* renterLabel = new QLabel(QStringLiteral("Kiralayan"), this);
    renterBox = new QLineEdit(this);
    renterBox->setObjectName(QStringLiteral("EditKiralayan"));
    renterBox->setFixedWidth(180);
    renterBox->setMaxLength(255);
    renterLabel->setBuddy(renterBox);
    whoHadItButton = new QPushButton(ui::standardIcon(QStyle::SP_FileDialogContentsView),
                                     QStringLiteral("Kim_Kullaniyordu"), this);
    whoHadItButton->setObjectName(QStringLiteral("ButtonKim"));
    whoHadItButton->setAutoDefault(true); // Enter on it opens it, never OK
    finders->addWidget(numberLabel);
    finders->addWidget(numberBox);
    finders->addSpacing(16);
    finders->addWidget(renterLabel);
    finders->addWidget(renterBox);
    finders->addStretch(1);
    finders->addWidget(whoHadItButton);
    auto* top = new QVBoxLayout;
    top->setSpacing(6);
    top->addLayout(filters);
    top->addLayout(finders);

    using ui::GridColumn;
    QList<GridColumn> columns{
        GridColumn::shown("Kimlik", "Soz_No", 70),
        GridColumn::hidden("TC_Kimlik_No"),
        GridColumn::shown("Dondu", "Durum", 92).tinted(), // "Rezervasyon" whole
        GridColumn::shown("Ad", QString(), 110).tinted(),
        GridColumn::shown("Soyad", QString(), 110),
        GridColumn::hidden("Dogum_Yeri"),
        GridColumn::hidden("Dogum_Tar"),
        GridColumn::hidden("Ehliyet_Ver_Yer"),
        GridColumn::hidden("Ehliyet_No"),
        GridColumn::hidden("Ehliyet_Tar"),
        GridColumn::hidden("Surucu_Ad_Soyad"),
        GridColumn::hidden("Kir_Adres"),
        GridColumn::hidden("Kefil_Ad_Soyad"),
        GridColumn::hidden("Kefil_Adres"),
        GridColumn::hidden("Kir_Tel"),
        GridColumn::hidden("Kefil_Tel"),
        GridColumn::shown("Arac_Plaka", "Plaka", 100).tinted(),
        GridColumn::shown("Marka", QString(), 90),
        GridColumn::shown("Model", QString(), 60).tinted(),
        GridColumn::shown("Tip", "Tipi", 90),
        GridColumn::hidden("Renk"),
        GridColumn::shown("Cikis_Tarihi", "C_Tarihi", 90).tinted(),
        GridColumn::shown("Cikis_Saati", "C_Saat", 55),
        GridColumn::shown("Donus_Tarihi", "D_Tarihi", 90).tinted(),
        GridColumn::shown("Donus_Saati", "D_Saati", 55),
        GridColumn::hidden("Cikis_Km"),
        GridColumn::hidden("Donus_Km"),
        GridColumn::hidden("Aciklama"),
        GridColumn::hidden("Surucu_TC_Kimlik"),
    };
    m_list.setPaging(QStringLiteral("Kimlik")); // every contract can be listed: read as it is looked at
    m_list.setDisplayFormat(QStringLiteral("Cikis_Saati"), QStringLiteral("hh:mm"));
    m_list.setDisplayFormat(QStringLiteral("Donus_Saati"), QStringLiteral("hh:mm"));
    // The group panel is on, so choose can meet group rows here.
    buildList(top, columns, true);
    dxDBGrid1->setGroupPanelHint(QStringLiteral("Grup_Paneli"));
    cancelButton()->setText(QStringLiteral("Iptal"));
    // Passing the button itself means that, when nothing is found, focus returns to the button.
    connect(BitBtn3, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { runFilter(BitBtn3); }); });
    // Enter in a filter searches, as the Filtre button does: the old list's first row is never
    // chosen by it.
    for (QWidget* box : std::initializer_list<QWidget*>{dxDateEdit1, dxDateEdit2, CheckBox1, Edit1, renterBox}) {
        // Each filter is also watched, so Down moves from it into the list.
        watchSearchBox(box);
        onEnter(box, [this, box] { runFilter(box); });
    }
    // A number is one contract: Enter opens it.
    watchSearchBox(numberBox);
    onEnter(numberBox, [this] { openNumber(); });
    connect(whoHadItButton, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { whoHadIt(); }); });
    // Tab runs through the filters and finders in screen order, then the buttons, the list, OK and
    // Cancel.
    QWidget* chain[] = {dxDateEdit1, dxDateEdit2, CheckBox1, Edit1,     numberBox,   renterBox,
                        BitBtn3,     whoHadItButton, dxDBGrid1, okButton(), cancelButton()};
    for (size_t i = 0; i + 1 < std::size(chain); ++i)
        setTabOrder(chain[i], chain[i + 1]);

    // Both date boxes start on the context clock's date, so the first filter covers one day.
    ui::guarded(this, [this] {
        m_context.Form_Cevir(this);
        const QDate today = m_context.clock().date();
        dxDateEdit1->setDate(today);
        dxDateEdit2->setDate(today);
    });
    // Called after buildList, which fitToList needs for the grid.
    fitToList(960, 600);
    dxDateEdit1->setFocus(Qt::OtherFocusReason);
}

void TFormSozlesme_Ara::showEvent(QShowEvent* event)
{
    SearchForm::showEvent(event);
    // Only the first show runs the filter, so a dialog shown again keeps its list and selection.
    if (!m_shown) {
        m_shown = true;
        ui::guarded(this, [this] { BitBtn3Click(); });
    }
}

void TFormSozlesme_Ara::runFilter(QWidget* from)
{
    BitBtn3Click();
    // The clerk goes on in the list; with nothing found, at the filter to change it.
    if (!m_list.isEmpty()) {
        dxDBGrid1->setFocus(Qt::OtherFocusReason);
    } else if (from) {
        from->setFocus(Qt::OtherFocusReason);
        if (auto* box = qobject_cast<QLineEdit*>(from))
            box->selectAll();
    }
}

// Contract numbers are above 0, so 0 can safely mean that no contract was chosen.
qint64 TFormSozlesme_Ara::chosenContract() const
{
    if (result() != QDialog::Accepted)
        return 0;
    // Set only by openNumber and whoHadIt, which accept right after setting it.
    if (m_directChoice > 0)
        return m_directChoice;
    return hasChoice() ? m_list.fieldByName(QStringLiteral("Kimlik")).asInteger() : 0;
}

// An empty box behaves like any other filter. A number that does not parse is bound as -1, which
// matches no contract and leads to the not-found message.
void TFormSozlesme_Ara::openNumber()
{
    const QString typed = numberBox->text().trimmed();
    if (typed.isEmpty()) {
        runFilter(numberBox);
        return;
    }
    bool ok = false;
    const qint64 number = typed.toLongLong(&ok);
    db::Query q(m_context.DataModule1.ADOConnection1, QStringLiteral("ADOQuerySozlesme_No"));
    q.setSql(QStringLiteral("Select Kimlik From Sozlesme Where Kimlik=:Kimlik"));
    q.setParam(QStringLiteral("Kimlik"), ok ? number : qint64(-1));
    q.open();
    if (q.isEmpty()) {
        ui::prompts().message(this, windowTitle(), m_context.Ceviri_Bul(QStringLiteral("Sozlesme_Bulunamadi")).arg(typed),
                              ui::Icon::Information);
        numberBox->setFocus(Qt::OtherFocusReason);
        numberBox->selectAll();
        return;
    }
    m_directChoice = number;
    accept();
}

// The plate typed in Edit1 is copied into the other dialog's plate box. A cancel there, or a close
// with no contract chosen, leaves this dialog open.
void TFormSozlesme_Ara::whoHadIt()
{
    TFormKim_Kullaniyordu form(m_context, this);
    // The plate typed here is most likely the one asked about.
    if (!Edit1->text().trimmed().isEmpty())
        form.plateBox->setText(Edit1->text().trimmed());
    if (form.exec() != QDialog::Accepted || form.chosenContract() == 0)
        return;
    m_directChoice = form.chosenContract();
    accept();
}

// Closing the list and clearing both the statement and its parameters first means that values
// bound by an earlier filter, such as the plate, never carry over into a filter that no longer
// uses them.
void TFormSozlesme_Ara::BitBtn3Click()
{
    m_list.close();
    m_list.clearSql();
    m_list.clearParams();
    // "+Kimlik": every number is above 0, so that term must not steer the engine away from the
    // date indexes into reading the whole table.
    m_list.addLine(QStringLiteral("Select %1 From Sozlesme Where +Kimlik>0").arg(QLatin1String(kColumns)));
    if (CheckBox1->isChecked()) {
        // Dates may carry a time of day: "up to the last day" is "before the day after it".
        m_list.addLine(QStringLiteral("and ((Cikis_Tarihi>=:Cikis_Tarihi1 and Cikis_Tarihi<:Cikis_Tarihi2)"
                                      " or (Donus_Tarihi>=:Donus_Tarihi1 and Donus_Tarihi<:Donus_Tarihi2))"));
        // The upper bound is the day after the last date. With last day D, the bound is D+1, so a
        // return at 18:30 on D still matches.
        const QDate first = dxDateEdit1->date();
        const QDate last = dxDateEdit2->date();
        const QVariant from = first.isValid() ? QVariant(first) : QVariant();
        const QVariant to = last.isValid() ? QVariant(last.addDays(1)) : QVariant();
        m_list.setParam(QStringLiteral("Cikis_Tarihi1"), from);
        m_list.setParam(QStringLiteral("Donus_Tarihi1"), from);
        m_list.setParam(QStringLiteral("Cikis_Tarihi2"), to);
        m_list.setParam(QStringLiteral("Donus_Tarihi2"), to);
    }
    // Both sides go through the plate key, the column through keyOf and the typed text through
    // key, so differently typed plates compare equal.
    if (!Edit1->text().isEmpty()) {
        // The car however its plate was typed, here or on the contract.
        m_list.addLine(QStringLiteral("and %1=:Plaka")
                           .arg(db::plate::keyOf(QStringLiteral("Arac_Plaka"), m_list.connection().engine())));
        m_list.setParam(QStringLiteral("Plaka"), db::plate::key(Edit1->text()));
    }
    // A filled number box narrows Filtre to that single contract as well.
    if (!numberBox->text().trimmed().isEmpty()) {
        bool ok = false;
        const qint64 number = numberBox->text().trimmed().toLongLong(&ok);
        m_list.addLine(QStringLiteral("and Kimlik=:Kimlik"));
        m_list.setParam(QStringLiteral("Kimlik"), ok ? number : qint64(-1));
    }
    const QString renter = renterBox->text().trimmed();
    if (!renter.isEmpty()) {
        // The start of the first name or of the surname, letters folded as the other searches
        // fold them, each on its own index; a whole name typed ("Ali Rıza Kay") is the first
        // name and the start of the surname.
        int range = 0;
        QStringList either{
            search::prefixCondition(m_list, QStringLiteral("Ad"), renter, QStringLiteral("Ad"), &range),
            search::prefixCondition(m_list, QStringLiteral("Soyad"), renter, QStringLiteral("Soyad"), &range)};
        // The text is trimmed, so any space found is inside it. For "Ali Rıza Kay", the first-name
        // part "Ali Rıza" is matched on Ad and "Kay%" is bound for Soyad.
        const int space = int(renter.lastIndexOf(QLatin1Char(' ')));
        if (space > 0) {
            either << QStringLiteral("(%1 and Soyad like :Ad_Soyad2)")
                          .arg(search::prefixCondition(m_list, QStringLiteral("Ad"), renter.left(space).trimmed(),
                                                       QStringLiteral("Ad_Soyad1"), &range));
            m_list.setParam(QStringLiteral("Ad_Soyad2"), renter.mid(space + 1) + QLatin1Char('%'));
        }
        m_list.addLine(QStringLiteral("and (%1)").arg(either.join(QStringLiteral(" or "))));
    }
    // Newest contracts come first.
    m_list.addLine(QStringLiteral("Order by Kimlik Desc"));
    m_list.open();
}
