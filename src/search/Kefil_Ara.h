#pragma once

#include "SearchForm.h"

// The first drivers of past contracts: identity number and full name.
class TFormKefil_Ara : public PrefixSearchForm {
    Q_OBJECT
public:
    explicit TFormKefil_Ara(TFormSozlesme& contractWindow);
    db::Query& ADOQueryKefil = m_list;
};
