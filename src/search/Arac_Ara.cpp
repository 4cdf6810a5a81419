/*
 * Builds the vehicle search window: a prefix-searchable list of plate, make and type from past
 * contracts, with a planner beneath it showing the listed vehicle's rentals over PeriodDays + 1
 * days from the chosen date. Plan_Yenile rebuilds the plan query and redraws the planner whenever
 * the list moves to another row, the list resets to empty, or the date changes. A double-clicked
 * bar either closes the window with that contract chosen or, when opening contracts is turned off,
 * only tells the clerk why it cannot.
 */
#include "Arac_Ara.h"

#include "context/AppContext.h"
#include "data/DataModule.h"
#include "controls/DateEdit.h"
#include "controls/DbGrid.h"
#include "controls/Guard.h"
#include "controls/Planner.h"
#include "controls/Prompt.h"
#include "db/Connection.h"
#include "db/Field.h"
#include "db/Plate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormArac_Ara::TFormArac_Ara(ctx::AppContext& context, QWidget* parent)
    : PrefixSearchForm(context, parent, "FormArac_Ara", "Arac_Ara", "ADOQueryArac",
                       {QStringLiteral("Arac_Plaka"), QStringLiteral("Marka"), QStringLiteral("Tip")},
                       {QStringLiteral("Arac_Plaka"), QStringLiteral("Marka"), QStringLiteral("Tip")}),
      ADOQueryPlan(context.DataModule1.ADOConnection1, QStringLiteral("ADOQueryPlan"))
{
    // One search box per listed column, each as wide as the grid column below it (150, 180, 180),
    // so each box lines up over its own column.
    buildPrefixSearch({{"Edit1", "Arac_Plaka", 150}, {"Edit2", "Marka", 180}, {"Edit3", "Tip", 180}},
                      {ui::GridColumn::shown(QStringLiteral("Arac_Plaka"), QStringLiteral("Plaka"), 150),
                       ui::GridColumn::shown(QStringLiteral("Marka"), QString(), 180).tinted(),
                       ui::GridColumn::shown(QStringLiteral("Tip"), QStringLiteral("Tipi"), 180)});
    cancelButton()->setText(QStringLiteral("İptal"));

    // The planner under the list, with its date on a strip across its top.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* planBox = new QVBoxLayout(frame);
    planBox->setContentsMargins(6, 4, 6, 6);
    auto* strip = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Tarih"), frame);
    Label1->setObjectName(QStringLiteral("Label1"));
    DateTimePicker1 = new ui::DateEdit(frame);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setFixedWidth(130);
    strip->addWidget(Label1);
    strip->addWidget(DateTimePicker1);
    strip->addStretch(1);
    planBox->addLayout(strip);
    DBPlanner1 = new ui::Planner(frame);
    DBPlanner1->setObjectName(QStringLiteral("DBPlanner1"));
    planBox->addWidget(DBPlanner1, 1);
    // The frame goes just before the main layout's last item, with stretch 1 so the planner takes
    // a share of any extra height.
    mainLayout()->insertWidget(mainLayout()->count() - 1, frame, 1);
    // Tab runs from the grid to the date and then to OK, so the planner's date is one Tab away
    // from the list.
    setTabOrder(dxDBGrid1, DateTimePicker1);
    setTabOrder(DateTimePicker1, okButton());

    // The plan shows the rentals of the vehicle the list is on, only those in the period.
    ADOQueryPlan.setMasterSource(&m_source);
    // Each move to another vehicle redraws the plan for that vehicle's plate.
    m_list.afterScroll = [this](db::Query&) { Plan_Yenile(); };
    // An empty list runs no after-scroll: clear the planner then.
    connect(&m_list, &db::Query::rowsReset, this, [this] {
        // A reset to a non-empty list is left to afterScroll; only an inactive or empty list is
        // redrawn here, which makes Plan_Yenile clear the planner.
        if (!m_list.isActive() || m_list.isEmpty())
            ui::guarded(this, [this] { Plan_Yenile(); });
    });
    connect(DateTimePicker1, &ui::DateEdit::dateChanged, this, [this] { ui::guarded(this, [this] { Plan_Yenile(); }); });
    // The key a bar carries is the contract's Kimlik, set in Plan_Yenile, so barChosen receives a
    // contract number.
    connect(DBPlanner1, &ui::Planner::itemActivated, this,
            [this](qint64 key) { ui::guarded(this, [this, key] { barChosen(key); }); });
    // Enter in the date box moves the planner to the date typed; it chooses no vehicle.
    onEnter(DateTimePicker1, [this] { DateTimePicker1->selectAll(); });

    ui::guarded(this, [this] {
        FormCreate();
        DBPlanner1->setEmptyText(m_context.Ceviri_Bul(QStringLiteral("Plan_Bos")));
    });
    fitToList(820, 640);
    // Focus starts in the first search box, the plate.
    m_boxes.first()->setFocus(Qt::OtherFocusReason);
}

void TFormArac_Ara::setContractPeriod(const QDate& from, const QDate& to) { DBPlanner1->setMarkedPeriod(from, to); }

// With opening turned off, the clerk sees the message with the contract number filled into its %1
// and the window stays open; otherwise the key is kept and accept() makes chosenContract() return
// it.
void TFormArac_Ara::barChosen(qint64 key)
{
    if (!m_opensContracts) {
        ui::prompts().message(this, windowTitle(), m_context.Ceviri_Bul(QStringLiteral("Sozlesme_Acilamaz")).arg(key),
                              ui::Icon::Information);
        return;
    }
    m_chosenContract = key;
    accept();
}

void TFormArac_Ara::Plan_Yenile()
{
    const QDate start = DateTimePicker1->date();
    QList<ui::PlannerItem> items;
    const bool vehicle = m_list.isActive() && !m_list.isEmpty();
    // The resource name is set before any early return, so the planner shows the plate, or nothing
    // when no vehicle is listed.
    DBPlanner1->setResourceName(vehicle ? m_list.fieldByName(QStringLiteral("Arac_Plaka")).asString() : QString());
    if (!vehicle || !start.isValid()) {
        // Nothing to draw: no vehicle listed, or no day to start from.
        ADOQueryPlan.close();
        // An invalid start date with 16 days (PeriodDays + 1) leaves the planner empty but keeps
        // the same width as a drawn period.
        DBPlanner1->setPeriod(QDate(), PeriodDays + 1);
        DBPlanner1->setItems(items);
        return;
    }
    // Example: a start of 1 March gives a last day of 16 March, so the query keeps contracts that
    // leave before 17 March and return on or after 1 March, which means any rental overlapping
    // those 16 days.
    const QDate last = start.addDays(PeriodDays);
    ADOQueryPlan.close();
    ADOQueryPlan.clearSql();
    ADOQueryPlan.addLine(
        QStringLiteral("Select Kimlik, Cikis_Tarihi, Donus_Tarihi, Donus_Saati, Dondu, Surucu_Ad_Soyad From Sozlesme"));
    // Every spelling of the plate is the same car.
    ADOQueryPlan.addLine(QStringLiteral("Where %1=:Anahtar and Cikis_Tarihi<:Sonraki and Donus_Tarihi>=:Ilk")
                             .arg(db::plate::keyOf(QStringLiteral("Arac_Plaka"), ADOQueryPlan.connection().engine())));
    // The parameter is the plate's key from db::plate::key, compared with the same key built from
    // the column in SQL, so the match does not depend on how the plate was typed.
    ADOQueryPlan.setParam(QStringLiteral("Anahtar"), db::plate::key(m_list.fieldByName(QStringLiteral("Arac_Plaka")).asString()));
    ADOQueryPlan.setParam(QStringLiteral("Ilk"), start);
    ADOQueryPlan.setParam(QStringLiteral("Sonraki"), last.addDays(1)); // dates may carry a time of day
    ADOQueryPlan.open();
    const QDateTime now = m_context.clock();
    const i18n::MessageTexts& texts = m_context.texts();
    for (ADOQueryPlan.first(); !ADOQueryPlan.eof(); ADOQueryPlan.next()) {
        ui::PlannerItem item;
        item.key = ADOQueryPlan.fieldByName(QStringLiteral("Kimlik")).asInteger();
        item.start = ADOQueryPlan.fieldByName(QStringLiteral("Cikis_Tarihi")).asDate();
        item.end = ADOQueryPlan.fieldByName(QStringLiteral("Donus_Tarihi")).asDate();
        item.subject = ADOQueryPlan.fieldByName(QStringLiteral("Dondu")).asString();
        item.notes = ADOQueryPlan.fieldByName(QStringLiteral("Surucu_Ad_Soyad")).asString();
        // The bar's state is read from the Dondu text through the message texts, which makes it
        // follow the office's language.
        item.state = ui::timeline::rentalStateOf(item.subject, texts);
        // Late: still on rent after its return (a return without a time: the end of its day).
        const db::Field& backTime = ADOQueryPlan.fieldByName(QStringLiteral("Donus_Saati"));
        // Example: a return date of 5 March with no return time counts as 5 March 23:59:59, so at
        // 6 March 09:00 a rental still on rent is marked late.
        const QDateTime back(item.end, backTime.isNull() ? QTime(23, 59, 59) : backTime.asTime());
        item.late = item.state == ui::timeline::RentalState::OnRent && item.end.isValid() && back < now;
        items << item;
    }
    // The period is set only after all rows are read, together with the items, so the planner
    // never shows the new period with old bars.
    DBPlanner1->setPeriod(start, PeriodDays + 1);
    DBPlanner1->setItems(items);
}
