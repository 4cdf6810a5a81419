#pragma once

#include "SearchForm.h"

class QLabel;

namespace ui {
class DateEdit;
class Planner;
} // namespace ui

// The vehicles of past contracts, with a time line of the chosen vehicle's rentals from the
// given day, so a clerk sees whether it is free.
class TFormArac_Ara : public PrefixSearchForm {
    Q_OBJECT
public:
    explicit TFormArac_Ara(ctx::AppContext& context, QWidget* parent = nullptr);

    // Refreshes the planner for the vehicle the list is on and the date in DateTimePicker1.
    void Plan_Yenile();
    // The period of the contract being entered, marked on the planner.
    void setContractPeriod(const QDate& from, const QDate& to);

    db::Query& ADOQueryArac = m_list;
    db::Query ADOQueryPlan;
    QLabel* Label1 = nullptr;
    ui::DateEdit* DateTimePicker1 = nullptr;
    ui::Planner* DBPlanner1 = nullptr;

    static constexpr int PeriodDays = 15;
};
