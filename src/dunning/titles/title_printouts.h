#pragma once

#include "platform/text/currency.h"

#include "platform/report/page.h"

#include <QHash>
#include <QString>

namespace store { class Table; }

namespace dunning {

// What the title register printout shows above its rows.
struct TitleRegisterHead {
    QString authority;                // "07_organ" of the template, office appended
    QHash<QString, QString> creditor; // "t_nazwa" ... "t_telefon" of "param"
    int count = 0;
    text::Currency total;
};

// The count of the titles of the view and the sum of their principal amounts:
// "33_kwota" of a one-receivable title, the four row amounts of any other.
void countTitles(store::Table &titles, TitleRegisterHead &head);

// "EWIDENCJA TYTUŁÓW WYKONAWCZYCH": one line per title of the view, in its order.
report::Document titleRegisterReport(store::Table &titles, const TitleRegisterHead &head);

// The register's "Ewidencja" and the main window's action: the range and
// office dialogs, the printout in preview, and the view as it was.
void PrintTitleRegister();
void registerTitleRegisterPrintout();

} // namespace dunning
