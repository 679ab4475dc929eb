#pragma once

#include "platform/report/form.h"

#include <QHash>
#include <QLocale>

namespace store { class Table; }

namespace dunning {

// The six pages of the title form, drawn from tables of cells.
// `kind` 1 is the one-receivable form, anything else the four-row form.
report::FormPage titleFormPage(int kind, int page);
// The page's name as the register knows it ("TFQtyt_1_1" ... "TFQtyt_2_6").
QString titleFormPageName(int kind, int page);

// The printed values of a title ("tytn") and of its section N record
// ("tytn_n", may be null): dates in the short format, amounts in złoty and
// grosze, other numbers with two decimals, and a period shown as its text
// where that is given.
QHash<QString, QString> titleFormValues(const store::Table &title, const store::Table *sectionN,
                                        const QLocale &locale = QLocale());

// One page of one title, laid out.
report::Page titleFormSheet(int kind, int page, const QHash<QString, QString> &values);

} // namespace dunning
