#pragma once

#include <QString>

class QWidget;

namespace common {

// Asks for a bank statement file (MT940 or camt.053) in the widget file
// dialog "statementFile"; empty when the clerk cancelled.
QString chooseStatementFile(QWidget *parent);

} // namespace common
