/*
 * Builds the dialog that creates a reminder for one contractor. It shows the contractor from
 * DM->Tek, the contractor's unsettled receivables (Tsfkrn1, multi-select), payments (Tsfkrn2) and
 * the reminders already issued (Tupp2). createReminderFromEntries closes Tsfkrn1 and Tsfkrn2, lets
 * the clerk pick a contractor in FBek and reopens both tables. It then loads the default cost from
 * Tparam and shows the dialog only if the choice was accepted. createReminder checks the
 * selection, cost and date, copies the selected rows into EntryForReminder values and hands them
 * to Reminders::createFromEntries. It then rereads Tupn onto the new reminder, whose id the create
 * button passes to openRegister.
 */
#include "dunning/reminders/reminder_creation.h"
#include "dunning/frame/windows.h"

#include "dunning/frame/data_module.h"
#include "dunning/reminders/reminders.h"
#include "dunning/frame/option_windows.h"

#include "common/windows/contractors.h"
#include "platform/text/format.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/navigator.h"
#include "platform/widgets/prompt.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dunning {

// Empty unless assigned; when set, it is called with the new reminder's Id_upn after the dialog
// has closed.
std::function<void(qint64)> TFCupom::openRegister;

QString newReminderHelpText()
{
    // The fragments are joined with '\n', so each fragment becomes one line, and some lines break
    // mid-sentence.
    return QStringList{
        QStringLiteral("Dialog TWORZENIE UPOMNIENIEA pozwala utworzyć upomnienie z wybranych faktur, które oczekują na zapłatę."),
        QStringLiteral("W podokienku NIE ROZLICZONE ZAPPŁATY DLA KONTRAHENTA wykazane są oczekujące na rozliczenie zapłaty, tak, "),
        QStringLiteral("aby nie wystawiać upomnień do faktur, które są już zapłacone."),
        QStringLiteral("Aby utworzyć upomnienie należy zaznaczyć listę faktur w głównym okienku. Kolejne faktury zaznacza się myszka trzymając "),
        QStringLiteral("wciśnięty klawisz CTRL.")}
        .join(QLatin1Char('\n'));
}

namespace {

const QString kMoney = QStringLiteral("###,###,##0.00");

} // namespace

TFCupom::TFCupom(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFCupom"));
    setWindowTitle(QStringLiteral("Tworzenie upomnienia"));
    auto *col = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *who = new QGroupBox(QStringLiteral("Konrtahent"), this);
    auto *wg = new QGridLayout(who);
    // Shown for reading; each is named for a screen reader, which would
    // otherwise read all of them as the group's caption.
    struct Shown {
        // The accessible name, the width in characters, the grid cell and the column span of one
        // read-only field. Nazwa spans columns 1–2 of row 0, so the group is three columns wide.
        const char *field, *name;
        int chars, row, column, span;
    };
    for (const Shown &s : {Shown{"Numer", "Numer kontrahenta", 6, 0, 0, 1}, Shown{"Nazwa", "Nazwa kontrahenta", 30, 0, 1, 2},
                           Shown{"Miasto", "Miasto", 14, 1, 0, 1}, Shown{"Adres", "Adres", 20, 1, 1, 1},
                           Shown{"NIP", "NIP", 13, 1, 2, 1}, Shown{"Bank", "Bank", 20, 2, 0, 2},
                           Shown{"Konto", "Konto", 26, 2, 2, 1}}) {
        auto *e = widgets::boundEdit(DM->Tek, QString::fromLatin1(s.field), who, s.chars, true);
        e->setAccessibleName(QString::fromUtf8(s.name));
        wg->addWidget(e, s.row, s.column, 1, s.span);
    }
    top->addWidget(who, 3);
    auto *form = new QFormLayout;
    // The date, cost and description are not bound to any table; createReminder reads them
    // directly.
    date_ = new widgets::DBDateEdit(this);
    date_->setObjectName(QStringLiteral("Data"));
    form->addRow(QStringLiteral("Data upomnienia:"), date_);
    cost_ = new QLineEdit(this);
    cost_->setObjectName(QStringLiteral("Koszt"));
    cost_->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Koszt upomnienia:"), cost_);
    description_ = new QLineEdit(this);
    description_->setObjectName(QStringLiteral("Opis"));
    description_->setMaxLength(50);
    form->addRow(QStringLiteral("Opis upomnienia:"), description_);
    top->addLayout(form, 2);
    col->addLayout(top);

    col->addWidget(new QLabel(QStringLiteral("Nie rozliczone należności dla kontrahenta:"), this));
    receivables_ = new widgets::DBGrid(this);
    receivables_->setTable(DM->Tsfkrn1);
    // selectedRecNos returns 1-based record numbers, which createReminder turns into row indexes.
    receivables_->setMultiSelect(true);
    receivables_->setColumns({{QStringLiteral("SYMDOW"), QStringLiteral("Symbol")},
                              {QStringLiteral("NUMDOW"), QStringLiteral("Numer")},
                              {QStringLiteral("DATDOK"), QStringLiteral("Data dokumentu")},
                              {QStringLiteral("IDENT_"), QStringLiteral("Iden."), 150},
                              {QStringLiteral("DATDOW"), QStringLiteral("Data dow.")},
                              {QStringLiteral("DATPLA"), QStringLiteral("Data płatności")},
                              {QStringLiteral("KWOTAW"), QStringLiteral("Kwota"), 0, kMoney},
                              {QStringLiteral("TRESC_"), QStringLiteral("Treść"), 150}});
    col->addWidget(receivables_, 3);
    col->addWidget(widgets::browseNavigator(DM->Tsfkrn1, receivables_, this));

    auto *lower = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Nie rozliczone zapłaty dla kontrahenta:"), this));
    auto *payments = new widgets::DBGrid(this);
    payments->setTable(DM->Tsfkrn2);
    payments->setColumns({{QStringLiteral("SYMDOW"), QStringLiteral("Symbol")},
                          {QStringLiteral("NUMDOW"), QStringLiteral("Numer")},
                          {QStringLiteral("IDENT_"), QStringLiteral("Iden"), 110},
                          {QStringLiteral("DATDOW"), QStringLiteral("Data")},
                          {QStringLiteral("DATPLA"), QStringLiteral("Data płatności")},
                          {QStringLiteral("KWOTAM"), QStringLiteral("Kwota"), 0, kMoney},
                          {QStringLiteral("TRESC_"), QStringLiteral("Treść"), 120}});
    left->addWidget(payments);
    lower->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Wystawione upomnienia dla aktywnego dokumentu:"), this));
    auto *issued = new widgets::DBGrid(this);
    issued->setTable(DM->Tupp2);
    issued->setColumns({{QStringLiteral("Numer_up"), QStringLiteral("Num.up.")},
                        {QStringLiteral("Faktura"), QStringLiteral("Faktura"), 110},
                        {QStringLiteral("Data_fakt"), QStringLiteral("Data")},
                        {QStringLiteral("Kwota"), QStringLiteral("Kwota"), 0, kMoney},
                        {QStringLiteral("Opis"), QStringLiteral("Opis"), 120}});
    right->addWidget(issued);
    lower->addLayout(right, 1);
    col->addLayout(lower, 2);

    auto *buttons = new QHBoxLayout;
    auto *create = new QPushButton(QStringLiteral("Utwórz upomnienie"), this);
    create->setAutoDefault(false);
    // The id is read from Tupn, where createReminder left the new reminder current, before the
    // dialog closes. openRegister is called only after the dialog has been accepted.
    connect(create, &QPushButton::clicked, this, [this] {
        if (createReminder()) {
            const qint64 id = DM->Tupn->integer(QStringLiteral("Id_upn"));
            accept();
            if (openRegister)
                openRegister(id);
        }
    });
    buttons->addWidget(create);
    auto *help = new QPushButton(QStringLiteral("Pomoc"), this);
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [] {
        if (windows().FHopis_nowe)
            widgets::execDialog(windows().FHopis_nowe.get());
    });
    buttons->addWidget(help);
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    col->addLayout(buttons);
    // With receivables selected, Enter (after typing the description, say)
    // creates the reminder instead of closing the window over the selection.
    auto chooseDefault = [this, create, ok] {
        const bool selected = !receivables_->selectedRecNos().isEmpty();
        create->setDefault(selected);
        ok->setDefault(!selected);
    };
    connect(receivables_->selectionModel(), &QItemSelectionModel::selectionChanged, this, chooseDefault);
    // A reset reloads the grid and can clear the selection, so the default button is chosen again.
    connect(receivables_->model(), &QAbstractItemModel::modelReset, this, chooseDefault);
    resize(1200, 680);
}

void TFCupom::showEvent(QShowEvent *e)
{
    // The date is set to today on every show, not only the first.
    date_->setValue(QDate::currentDate());
    QDialog::showEvent(e);
    // The clerk starts with the date; the contractor's data above is only read.
    date_->setFocus();
    // The oldest receivable is the usual one to remind of.
    if (receivables_->model()->rowCount() > 0 && receivables_->selectedRecNos().isEmpty()) {
        // Selecting the whole first row also raises selectionChanged, which makes "Utwórz
        // upomnienie" the default button.
        const QModelIndex first = receivables_->model()->index(0, 0);
        receivables_->selectionModel()->setCurrentIndex(
            first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void TFCupom::setCost(text::Currency cost)
{
    // Uses the money mask, so a cost of 5 shows with two decimals.
    cost_->setText(text::formatNumber(cost.toDouble(), kMoney));
}

bool TFCupom::createReminder()
{
    const QList<int> rows = receivables_->selectedRecNos();
    if (rows.isEmpty()) {
        widgets::showMessage(QStringLiteral("Brak zaznaczenia pozycji."));
        return false;
    }
    text::Currency cost;
    // A blank cost is accepted and leaves the default-constructed Currency. Text that does not
    // parse, or a negative amount, is refused.
    const bool ok = cost_->text().trimmed().isEmpty() || widgets::parseAmount(cost_->text(), &cost);
    if (!ok || cost.isNegative()) {
        widgets::showMessage(QStringLiteral("Błędny koszt upomnienia."));
        return false;
    }
    if (!date_->value().isValid()) {
        widgets::showMessage(QStringLiteral("Nie określono daty lub błędny format."));
        return false;
    }
    QList<EntryForReminder> entries;
    qint64 id = 0;
    try {
        // The selected receivables in the grid's order (ascending document date).
        store::Table *s = DM->Tsfkrn1;
        const int iDatdow = s->fieldIndex(QStringLiteral("DATDOW")), iIdent = s->fieldIndex(QStringLiteral("IDENT_")),
                  iKwota = s->fieldIndex(QStringLiteral("KWOTAW")), iDatpla = s->fieldIndex(QStringLiteral("DATPLA"));
        // recNo is 1-based: record 1 is row 0.
        for (int recNo : rows) {
            const store::Record &r = s->rowAt(recNo - 1);
            // Each value is taken in the order document date, identifier, amount, payment date.
            entries.push_back({r.values[iDatdow].toDate(), r.values[iIdent].toString(), text::Currency::fromVariant(r.values[iKwota]),
                               r.values[iDatpla].toDate()});
        }
        Reminders reminders(DM->DSP());
        id = reminders.createFromEntries(*DM->Tek, entries, date_->value(), cost, description_->text());
    } catch (const std::exception &e) {
        // Nothing was written: the creation runs as one transaction.
        QString why = QString::fromLocal8Bit(e.what());
        // A store::Error supplies its own message in place of what().
        if (auto *se = dynamic_cast<const store::Error *>(&e))
            why = se->message();
        widgets::showMessage(QStringLiteral("Nie utworzono upomnienia. Żadne dane nie zostały zapisane.\n") + why);
        return false;
    }
    // Stored: a failure to show it is told as such, never as "Nie utworzono".
    rereadAfterStoredStep(QStringLiteral("Utworzono upomnienie."), [id] {
        DM->Tupn->refresh();
        DM->Tupn->locate(QStringLiteral("Id_upn"), id);
    });
    // The note about missing due dates comes after creation and does not change the result.
    if (const QString note = Reminders::missingDueDateNote(entries); !note.isEmpty())
        widgets::showMessage(note);
    return true;
}

void createReminderFromEntries()
{
    // Does nothing unless both the contractor window and this dialog exist.
    if (!windows().FBek || !windows().FCupom)
        return;
    try {
        // Both tables are closed while the contractor is chosen and reopened afterwards, so they
        // are read again after the choice.
        DM->Tsfkrn1->close();
        DM->Tsfkrn2->close();
        const bool chosen = windows().FBek->browse() == QDialog::Accepted;
        DM->Tsfkrn1->open();
        DM->Tsfkrn2->open();
        // The default cost comes from the "koszt" field of Tparam's first record; it is set even
        // when no contractor was chosen.
        DM->Tparam->first();
        windows().FCupom->setCost(DM->Tparam->money(QStringLiteral("koszt")));
        if (chosen)
            widgets::execDialog(windows().FCupom.get());
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

} // namespace dunning
