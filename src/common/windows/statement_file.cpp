/*
 * Builds the pieces of a bank statement import. One is a file dialog that returns the path of one
 * existing file, or an empty text when cancelled. The other is a code-page combo box whose items
 * carry StatementCoding values, read back by chosenCoding.
 */
#include "common/windows/statement_file.h"

#include "platform/widgets/prompt.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFileDialog>

namespace common {

QString chooseStatementFile(QWidget *parent)
{
    QFileDialog dialog(parent, QString::fromUtf8("Plik wyciągu bankowego"));
    dialog.setObjectName(QStringLiteral("statementFile"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Upper-case extensions are listed too, for where name matching is case-sensitive.
    dialog.setNameFilters({QString::fromUtf8("Wyciągi (*.sta *.mt940 *.txt *.xml *.STA *.TXT *.XML)"),
                           QString::fromUtf8("Wszystkie pliki (*)")});
    // The widget dialog: the same on every desktop, and one the tests can drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::Accept, QString::fromUtf8("Otwórz"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Anuluj"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Szukaj w:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Plik:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Rodzaj:"));
    dialog.setDirectory(QDir::homePath());
    if (widgets::execDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QComboBox *codingChoice(QWidget *parent, QBoxLayout *row, std::function<void()> reread)
{
    auto *label = new QLabel(QStringLiteral("Strona kodowa:"), parent);
    auto *box = new QComboBox(parent);
    label->setBuddy(box);
    row->addWidget(label);
    row->addWidget(box);
    box->setObjectName(QStringLiteral("coding"));
    for (StatementCoding c : {StatementCoding::Detect, StatementCoding::Windows1250, StatementCoding::Iso8859_2,
                              StatementCoding::Cp852, StatementCoding::Utf8})
        box->addItem(codingName(c), int(c));
    box->setAccessibleName(QStringLiteral("Strona kodowa"));
    // Connected after the items are added, so filling the box calls no reread; with parent as
    // context, the connection goes when parent does.
    QObject::connect(box, &QComboBox::currentIndexChanged, parent, [reread] { reread(); });
    return box;
}

StatementCoding chosenCoding(const QComboBox *choice)
{
    return StatementCoding(choice->currentData().toInt());
}

} // namespace common
