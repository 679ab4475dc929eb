#include "dunning/registers/rate_table.h"

#include "platform/store/table.h"

namespace dunning {


TFpercent::TFpercent(store::Table *so, QWidget *parent)
    : common::TFDictionary(so, QStringLiteral("Tabela stawek"),
                           {{QStringLiteral("Od_daty"), QStringLiteral("Od daty"), 110},
                            {QStringLiteral("Stawka"), QStringLiteral("Stawka"), 90, QStringLiteral("##0.00")}},
                           QStringLiteral("Stawki ustawowe"), parent)
{
    setObjectName(QStringLiteral("TFpercent"));
    // The interest routine takes a rate without a date as in force since ever,
    // and one without a value as 0 %: neither may be stored.
    so->setBeforePost([](store::Table &t) {
        if (t.isEmpty(QStringLiteral("Od_daty")) || t.isEmpty(QStringLiteral("Stawka")))
            throw store::Error(QStringLiteral("Uzupełnij pola \"Od daty\" i \"Stawka\"."));
    });
}

} // namespace dunning
