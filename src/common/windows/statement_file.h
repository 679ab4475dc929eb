#pragma once

#include "common/bank_statement.h"

#include <QString>

#include <functional>

class QBoxLayout;
class QComboBox;
class QWidget;

namespace common {

// Asks for a bank statement file (MT940 or camt.053) in the widget file
// dialog "statementFile"; empty when the clerk cancelled.
QString chooseStatementFile(QWidget *parent);

// "Strona kodowa": the code page an MT940 file is read in, recognised from
// its bytes unless the clerk picks one ("coding"), with its label added to
// `row`; a change calls `reread`.
QComboBox *codingChoice(QWidget *parent, QBoxLayout *row, std::function<void()> reread);
StatementCoding chosenCoding(const QComboBox *choice);

} // namespace common
