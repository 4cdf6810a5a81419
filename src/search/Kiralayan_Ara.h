#pragma once

#include "SearchForm.h"

// The renters of past contracts: identity number, first name and surname.
class TFormKiralayan : public PrefixSearchForm {
    Q_OBJECT
public:
    explicit TFormKiralayan(ctx::AppContext& context, QWidget* parent = nullptr);
    db::Query& ADOQueryKiralayan = m_list;
};
