#pragma once

#include "common/windows/dictionaries.h"

namespace dunning {

// "Tabela stawek": the statutory interest rates, kept in their grid in date order.
class TFpercent : public common::TFDictionary {
    Q_OBJECT
public:
    explicit TFpercent(store::Table *so, QWidget *parent = nullptr);
};


} // namespace dunning
