/*
 * Builds the three dialogs of the bookkeeping frame: the year check, the options window and the
 * contractor numbering window it opens. The year check only shows the two years given to setYears
 * and reports the button pressed, running the closeYear or deleteData callback for the two
 * destructive choices. TFOpcje binds its editors to the param and dparam tables and checks the
 * bank account prefix before accepting. TFNumeracja edits the same param table TFOpcje uses, so
 * numberContractors first puts that table into edit before showing it, and the numbering window's
 * OK posts it.
 */
#include "bookkeeping/frame/option_windows.h"

#include "platform/prompt/prompt.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/prompt.h"

#include <QFormLayout>

#include <algorithm>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace bookkeeping {

namespace {

// Converts UTF-8 literals so the Polish letters in captions survive; plain ASCII names use
// QStringLiteral instead.
QString s(const char *t) { return QString::fromUtf8(t); }

} // namespace

// ---------------------------------------------------------------- year check

TFRok::TFRok(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFRok"));
    setWindowTitle(QStringLiteral("INFORMACJA"));
    auto *col = new QVBoxLayout(this);
    auto *years = new QGroupBox(s("Rok księgowania"), this);
    auto *yg = new QGridLayout(years);
    auto *warning = new QLabel(QStringLiteral("UWAGA"), years);
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    warning->setStyleSheet(QStringLiteral("color: #c00000;"));
    yg->addWidget(warning, 0, 0, 1, 2);
    yg->addWidget(new QLabel(s("Rok księgowania w programie:"), years), 1, 0);
    book_ = new QLineEdit(years);
    book_->setObjectName(QStringLiteral("bookYear"));
    yg->addWidget(book_, 1, 1);
    yg->addWidget(new QLabel(s("Bieżący rok:"), years), 2, 0);
    calendar_ = new QLineEdit(years);
    calendar_->setObjectName(QStringLiteral("calendarYear"));
    yg->addWidget(calendar_, 2, 1);
    // Both year fields are for display only: read-only and without focus, so Tab skips them.
    for (QLineEdit *e : {book_, calendar_}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setMaximumWidth(70);
    }
    col->addWidget(years);

    auto *actions = new QGroupBox(s("Działanie"), this);
    auto *al = new QVBoxLayout(actions);
    const char *captions[] = {"Kontynuacja pracy bez zmian", "Zamknięcie roku (wymaga rozrachunków)",
                              "Usunięcie wszystkich danych i ustawienie bieżacego roku"};
    const char *texts[] = {"Zalecane - zamknięcie roku lub usunięcie dancyh można przeprowadzić z poziomu programu.",
                           "Zamyka rok i tworzy bilans otwarcia z nie rozliczonych dokumentów.",
                           "Tylko dla nowej instalcji lub po próbach - UWAGA operacja usunie wszystkie dane !"};
    // The index of each caption becomes the button's Choice, so the order of both arrays has to
    // follow the order of the Choice values.
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(s(captions[i]), actions);
        b->setObjectName(s(captions[i]));
        buttons_[i] = b;
        al->addWidget(b);
        auto *t = new QLabel(s(texts[i]), actions);
        t->setWordWrap(true);
        al->addWidget(t);
        const auto c = Choice(i);
        connect(b, &QPushButton::clicked, this, [this, c] { chosen(c); });
    }
    // Pressing Enter picks the safe choice, continuing without changes.
    buttons_[Continue]->setDefault(true);
    col->addWidget(actions);
    setMinimumWidth(480);
}

// Only fills the two display fields; the caller sets them before showing the dialog.
void TFRok::setYears(int bookYear, int calendarYear)
{
    book_->setText(QString::number(bookYear));
    calendar_->setText(QString::number(calendarYear));
}

// The choice is stored in choice_ so the caller can read it after the dialog closes.
void TFRok::chosen(Choice c)
{
    choice_ = c;
    if (c != Continue) {
        // Hidden first so windows opened by the callback are not covered by this dialog.
        hide();
        // Any choice other than Continue and CloseYear runs deleteData; an unset callback is
        // skipped, and the dialog is accepted in every case.
        const auto &run = c == CloseYear ? closeYear : deleteData;
        if (run)
            run();
    }
    accept();
}

// ---------------------------------------------------------------- options

TFNumeracja::TFNumeracja(store::Table *param, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFNumeracja"));
    setWindowTitle(QStringLiteral("Numeracja"));
    auto *col = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Numer kontrah."), widgets::boundEdit(param, QStringLiteral("Kod1"), this, 10));
    col->addLayout(form);
    auto [ok, cancel] = widgets::addOkCancel(this, col);
    connect(ok, &QPushButton::clicked, this, [this, param] {
        // A failed check of typed values keeps the dialog open with nothing posted.
        if (!widgets::typedInputsOk(this))
            return;
        try {
            // Posts only when the table is being edited; a store error is shown and the dialog
            // stays open so the value can be corrected.
            if (param->state() != store::State::Browse)
                param->post();
        } catch (const store::Error &e) {
            widgets::showError(e.message());
            return;
        }
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFOpcje::TFOpcje(store::Table *param, store::Table *dparam, QWidget *parent) : QDialog(parent), param_(param)
{
    setObjectName(QStringLiteral("TFOpcje"));
    setWindowTitle(QStringLiteral("Opcje programu"));
    auto *col = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *year = widgets::boundEdit(dparam, QStringLiteral("Rok"), this, 6, true);
    year->setEnabled(false);
    form->addRow(QStringLiteral("Rok"), year);
    form->addRow(QStringLiteral("Nazwa firmy"), widgets::boundEdit(param, QStringLiteral("f_nazwa1"), this, 50));
    form->addRow(QString(), widgets::boundEdit(param, QStringLiteral("f_nazwa2"), this, 50));
    form->addRow(QStringLiteral("Adres"), widgets::boundEdit(param, QStringLiteral("f_miasto"), this, 50));
    form->addRow(QString(), widgets::boundEdit(param, QStringLiteral("f_ulica"), this, 50));
    form->addRow(QStringLiteral("NIP"), widgets::boundEdit(param, QStringLiteral("f_nip"), this, 15));
    col->addLayout(form);
    auto *text = new QGroupBox(QStringLiteral("Opis potwierdzenia salda"), this);
    auto *tl = new QVBoxLayout(text);
    auto *memo = new widgets::DBMemo(text);
    memo->setObjectName(QStringLiteral("Potw_salda"));
    memo->bind(dparam, QStringLiteral("Potw_salda"));
    memo->setTabChangesFocus(true);
    tl->addWidget(memo);
    col->addWidget(text);
    auto *access = new QGroupBox(s("Kontrola dostępu"), this);
    auto *al = new QVBoxLayout(access);
    login_ = new widgets::DBCheckBox(s("Sprawdzaj użytkowników przy starcie (logowanie)"), access);
    login_->setObjectName(QStringLiteral("CheckAuth"));
    // The field holds T when the box is checked and N when it is not.
    login_->bind(dparam, QStringLiteral("CheckAuth"), QStringLiteral("T"), QStringLiteral("N"));
    al->addWidget(login_);
    col->addWidget(access);
    // Payments from bank statements: where the money came in and the
    // document that books it.
    auto *bank = new QGroupBox(s("Wyciąg bankowy"), this);
    auto *bl = new QFormLayout(bank);
    bl->addRow(s("Prefiks rachunków indywidualnych"),
               widgets::boundEdit(param, QStringLiteral("f_konto_prefiks"), bank, 22));
    bl->addRow(s("Symbol dowodu zapłaty"), widgets::boundEdit(dparam, QStringLiteral("W_symbol"), bank, 3));
    auto *codes = new QHBoxLayout;
    // Each pair is the dparam field name and its short caption; field names are ASCII, so Latin-1
    // is enough for them.
    const char *codeCaptions[][2] = {{"W_Kwn", "Wn"}, {"W_Kma", "Ma"}, {"W_Ktyp", "Typ"}, {"W_Kparagraf", "Paragraf"},
                                     {"W_Kmiejscowosc", "Miejsc."}, {"W_Koddzial", "Oddział"},
                                     {"W_Kplacowka", "Placówka"}};
    for (const auto &c : codeCaptions) {
        auto *label = new QLabel(s(c[1]), bank);
        auto *edit = widgets::boundEdit(dparam, QString::fromLatin1(c[0]), bank, 6);
        label->setBuddy(edit);
        codes->addWidget(label);
        codes->addWidget(edit);
    }
    bl->addRow(s("Dekret"), codes);
    col->addWidget(bank);
    auto *foot = new QHBoxLayout;
    auto *numbers = widgets::addButton(s("Numeracja kontrahentów"), this, foot);
    numbers->setObjectName(s("Numeracja kontrahentów"));
    foot->addStretch();
    col->addLayout(foot);
    auto [ok, cancel] = widgets::addOkCancel(this, col);
    // Both checks must pass before the dialog is accepted; a bad prefix leaves it open.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (widgets::typedInputsOk(this) && accountPrefixOk())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(numbers, &QPushButton::clicked, this, &TFOpcje::numberContractors);
    // Created once with the same param table and reused on every click of the numbering button.
    numbering_ = new TFNumeracja(param, this);
    resize(720, 600);
}

// Finds the prefix editor by object name; without it there is nothing to check and the result is
// true.
bool TFOpcje::accountPrefixOk()
{
    auto *edit = findChild<QLineEdit *>(QStringLiteral("f_konto_prefiks"));
    if (!edit)
        return true;
    QString typed = edit->text();
    // Only a copy is stripped, the typed text stays as it was. Example: "1020 1234-5678" becomes
    // "102012345678", 12 digits, accepted; "1234 567" gives 7 digits and is refused.
    typed.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    const bool digits = std::all_of(typed.begin(), typed.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // An empty prefix is allowed; otherwise every character must be a digit and there must be 8 to
    // 23 of them.
    if (typed.isEmpty() || (digits && typed.size() >= 8 && typed.size() <= 23))
        return true;
    widgets::showMessage(s("Prefiks rachunków indywidualnych to od 8 do 23 cyfr: numer rozliczeniowy banku i cyfry "
                           "nadane urzędowi."));
    // Focus goes back to the prefix so it can be corrected at once.
    edit->setFocus();
    return false;
}

void TFOpcje::numberContractors()
{
    // "param" is already in edit for this window: the numbering shares it.
    try {
        // Only a table in browse state is moved to its first row and put into edit; a table
        // already in edit keeps its row and pending changes.
        if (param_->state() == store::State::Browse) {
            param_->first();
            param_->edit();
        }
    } catch (const std::exception &e) {
        // If moving or editing fails, the error is passed to prompt::swallowed and the numbering
        // window is not opened.
        prompt::swallowed("TFOpcje::numberContractors", e);
        return;
    }
    widgets::execDialog(numbering_);
}

} // namespace bookkeeping
