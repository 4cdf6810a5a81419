#pragma once

#include "SearchForm.h"

// The first drivers of past contracts: identity number and full name.
class TFormKefil_Ara : public PrefixSearchForm {
    Q_OBJECT
public:
    explicit TFormKefil_Ara(ctx::AppContext& context, QWidget* parent = nullptr);
    db::Query& ADOQueryKefil = m_list;
};
