/*
 * Edits the current record of the shared Ttytn table in a dialog. Its header controls are bound
 * straight to that table's columns. A lookup over Teus lets the clerk append an office's name and
 * address to field 7. Seven section buttons open the section dialogs; the "Typ" field chooses
 * between their variants. OK first checks the typed values, then calls Titles::copyOnEditorOk, and
 * only then closes the dialog.
 */
#include "title_editor.h"

#include "title_sections.h"
#include "titles.h"

#include "dunning/frame/data_module.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/prompt.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace dunning {


TFEtytn::TFEtytn(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFEtytn"));
    setWindowTitle(QStringLiteral("Edycja tytułu wykonawczego"));
    // Every bound control below reads and writes the current record of this table, which DM shares
    // with the other title windows.
    store::Table *t = DM->Ttytn;
    auto *col = new QVBoxLayout(this);

    auto *header = new QGroupBox(QStringLiteral("Nagłówek"), this);
    auto *hg = new QGridLayout(header);
    // Form column c takes grid columns 2c (label) and 2c + 1 (control). For example, column 2 puts
    // the date label in 4 and the field in 5.
    auto field = [&](int row, int column, const QString &label, QWidget *w) {
        hg->addWidget(new QLabel(label, header), row, column * 2);
        hg->addWidget(w, row, column * 2 + 1);
    };
    field(0, 0, QStringLiteral("1.NIP wierzyciela"), widgets::boundEdit(t, QStringLiteral("01_nip"), header, 13));
    auto *number = widgets::boundEdit(t, QStringLiteral("05_numer"), header, 8);
    number->setAlignment(Qt::AlignRight);
    field(0, 1, QStringLiteral("5.Numer tytułu"), number);
    field(0, 2, QStringLiteral("6.Data"), widgets::boundDate(t, QStringLiteral("06_data"), header));
    field(1, 0, QStringLiteral("Numer tytułu (drukowany)"), widgets::boundEdit(t, QStringLiteral("05_numerS"), header, 15));
    auto *pages = widgets::boundEdit(t, QStringLiteral("08_liczba_stron"), header, 4);
    pages->setAlignment(Qt::AlignRight);
    field(1, 1, QStringLiteral("8.Liczba stron 5/6"), pages);
    auto *settled = new widgets::DBCheckBox(QStringLiteral("Rozliczony"), header);
    settled->setObjectName(QStringLiteral("Rozliczone_S"));
    // The checkbox stores "T" and "N" as its two values in Rozliczone_S.
    settled->bind(t, QStringLiteral("Rozliczone_S"), QStringLiteral("T"), QStringLiteral("N"));
    // Takes the third label-and-control pair of row 1, spanning both of its grid columns.
    hg->addWidget(settled, 1, 4, 1, 2);
    col->addWidget(header);

    auto *organ = new QFormLayout;
    organ->setRowWrapPolicy(QFormLayout::WrapAllRows);
    organ->addRow(QStringLiteral("7.organ egzekucyjny, do którego kierowany jest niniejszy  tytuł wykonawczy"),
                  widgets::boundEdit(t, QStringLiteral("07_organ"), this, 70));
    col->addLayout(organ);
    auto *officeRow = new QHBoxLayout;
    officeRow->addWidget(new QLabel(QStringLiteral("Urząd Skarbowy"), this));
    office_ = new widgets::DBLookupCombo(this);
    office_->setObjectName(QStringLiteral("US"));
    office_->bind(t, QStringLiteral("US"));
    // The combo keeps Id_eus of Teus in US and lists Nazwa and Adres, ten rows at a time.
    office_->setLookup(DM->Teus, QStringLiteral("Id_eus"), {QStringLiteral("Nazwa"), QStringLiteral("Adres")}, 10);
    office_->setListColumns({220, 240}, 0, 470);
    office_->setMinimumWidth(300);
    officeRow->addWidget(office_, 1);
    auto *insert = widgets::addButton(QStringLiteral("Wstaw do pola 7"), this, officeRow);
    connect(insert, &QPushButton::clicked, this, &TFEtytn::insertOffice);
    col->addLayout(officeRow);

    auto *sections = new QGridLayout;
    const std::pair<char, const char *> buttons[] = {
        {'A', "A.DANE IDENTYFIKACYJNE I ADRES ZOBOWIĄZANEGO"},
        {'B', "B.DANE DOTYCZĄCE NALEŻNOŚCI I ODSETEK"},
        {'C', "C.RACHUNEK BANKOWEGO WIERZYCIELA"},
        {'D', "D.WNIOSEK WIERZYCIELA"},
        {'E', "E.RACHUNEK BANKOWEGO ZOBOWIĄZANEGO"},
        {'F', "F.MIEJSCE POŁOŻENIA MAJATKU ZOBOWIĄZANEGO"},
        {'N', "N.DANE IDENT. WSPÓŁMAŁZONKA / WSPÓLNIKA"}};
    int i = 0;
    for (const auto &[letter, caption] : buttons) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        // Keeps a focused section button from becoming the default button and catching Enter.
        b->setAutoDefault(false);
        b->setObjectName(QStringLiteral("section%1").arg(QLatin1Char(letter)));
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px;"));
        // Structured bindings cannot be captured by a lambda before C++20, so the letter is copied
        // first.
        const char l = letter;
        connect(b, &QPushButton::clicked, this, [this, l] { openSection(l); });
        // Two buttons per row: the seven buttons fill rows 0 to 2, and N sits alone at row 3,
        // column 0.
        sections->addWidget(b, i / 2, i % 2);
        ++i;
    }
    col->addLayout(sections);
    const auto [ok, cancel] = widgets::addOkCancel(this, col, false);
    Q_UNUSED(cancel);
    connect(ok, &QPushButton::clicked, this, &TFEtytn::okClicked);
}

void TFEtytn::okClicked()
{
    // A problem leaves the dialog open with the record as typed. Nothing is copied.
    const QString problem = typedValueProblem(this, DM->Ttytn);
    if (!problem.isEmpty()) {
        widgets::showMessage(problem);
        return;
    }
    try {
        // If the copy throws, the error is shown and the dialog stays open instead of being
        // accepted.
        Titles::copyOnEditorOk(*DM->Ttytn);
    } catch (const std::exception &e) {
        widgets::showError(e);
        return;
    }
    accept();
}

void TFEtytn::insertOffice()
{
    try {
        store::Table *t = DM->Ttytn;
        // No office chosen, or an Id_eus not found in Teus, leaves field 7 untouched.
        if (!DM->Teus->locate(QStringLiteral("Id_eus"), t->value(QStringLiteral("US"))))
            return;
        // Built only to read the officeNameOnly option, which organWithOffice uses to shape the
        // appended text.
        Titles titles(DM->DSP(), DM->rates->rates());
        const QString organ = organWithOffice(t->text(QStringLiteral("07_organ")), DM->Teus->text(QStringLiteral("Nazwa")),
                                              DM->Teus->text(QStringLiteral("Adres")), titles.options().officeNameOnly);
        t->setText(QStringLiteral("07_organ"), organ);
    } catch (const std::exception &) {
        // Nothing appended; the field stays as typed.
    }
}

void TFEtytn::openSection(char section)
{
    std::unique_ptr<QDialog> dialog;
    try {
        // An empty or non-numeric Typ opens no section and shows the error instead.
        const QString typ = DM->Ttytn->text(QStringLiteral("Typ")).trimmed();
        bool isNumber = false;
        const int kind = typ.toInt(&isNumber);
        if (!isNumber) {
            widgets::showError(QStringLiteral("\"%1\" nie jest poprawną liczbą całkowitą.").arg(typ));
            return;
        }
        // Typ 1 gives variant 1; any other integer, such as 0 or 3, gives variant 2. Section B
        // picks between two classes, and the others take the variant as an argument.
        const int variant = kind == 1 ? 1 : 2;
        switch (section) {
        case 'A': dialog = std::make_unique<TFEtytn_a>(this); break;
        case 'B':
            if (variant == 1)
                dialog = std::make_unique<TFEtytn_b1>(this);
            else
                dialog = std::make_unique<TFEtytn_b2>(this);
            break;
        case 'C': dialog = std::make_unique<TFEtytn_c>(variant, this); break;
        case 'D': dialog = std::make_unique<TFEtytn_d>(variant, this); break;
        case 'E': dialog = std::make_unique<TFEtytn_e>(variant, this); break;
        case 'F': dialog = std::make_unique<TFEtytn_f>(variant, this); break;
        case 'N': dialog = std::make_unique<TFEtytn_n>(variant, this); break;
        // A letter not in the table opens nothing.
        default: return;
        }
    } catch (const std::exception &e) {
        widgets::showError(e);
        return;
    }
    // Only choosing and building the dialog is inside the try. The unique_ptr destroys the dialog
    // once it closes, even though it is parented to this editor.
    widgets::execDialog(dialog.get());
}

} // namespace dunning
