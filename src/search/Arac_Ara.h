#pragma once

#include "SearchForm.h"

class QLabel;

namespace ui {
class DateEdit;
class Planner;
} // namespace ui

// The vehicles of past contracts, with a time line of the chosen vehicle's rentals from the
// given day, so a clerk sees whether it is free. A double-click on a rental's bar closes the
// window with that contract chosen (chosenContract), for the caller to open.
class TFormArac_Ara : public PrefixSearchForm {
    Q_OBJECT
public:
    explicit TFormArac_Ara(ctx::AppContext& context, QWidget* parent = nullptr);

    // Refreshes the planner for the vehicle the list is on and the date in DateTimePicker1.
    void Plan_Yenile();
    // The period of the contract being entered, marked on the planner.
    void setContractPeriod(const QDate& from, const QDate& to);
    // Whether a rental's bar may be chosen: not while the caller's contract has changes that
    // opening another would drop (the clerk is told so instead).
    void setOpensContracts(bool on) { m_opensContracts = on; }
    // The contract whose bar was double-clicked; 0 when the window closed otherwise.
    qint64 chosenContract() const { return result() == QDialog::Accepted ? m_chosenContract : 0; }

    db::Query& ADOQueryArac = m_list;
    db::Query ADOQueryPlan;
    QLabel* Label1 = nullptr;
    ui::DateEdit* DateTimePicker1 = nullptr;
    ui::Planner* DBPlanner1 = nullptr;

    static constexpr int PeriodDays = 15;

private:
    void barChosen(qint64 key);

    bool m_opensContracts = true;
    qint64 m_chosenContract = 0;
};
