/*
 * Builds the register of enforcement titles over Ttytn and its section-N companion Ttytn_n, with
 * the flows that add a title and change one. Adding and changing put both tables into insert or
 * edit state, run the shared editor window FEtytn, and then either post both records through a
 * Titles object or cancel both. Once the editor has been reached, both tables are brought back to
 * browse state, whether the flow succeeds or fails. The windows are not owned here:
 * createTitleWindows fills the shared windows() registry once, and the other code reaches every
 * dialog through it. A details view, a search by number and a help text complete the set.
 */
#include "title_register.h"
#include "dunning/frame/windows.h"

#include "title_editor.h"
#include "title_kind_dialogs.h"
#include "titles.h"

#include "common/windows/contractors.h"
#include "dunning/frame/data_module.h"
#include "dunning/frame/main_window.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/grid_export.h"
#include "platform/widgets/navigator.h"
#include "platform/widgets/prompt.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dunning {


namespace {

// Amount columns refer to the shared title amount mask instead of holding a copy, so a change to
// kTitleAmountMask reaches this grid as well.
const QString &kZl = kTitleAmountMask;
// The plain number mask, used for rate columns and for the settled-amount column.
const QString kNumber = QStringLiteral("###,###,##0.00");

// Each call builds a new Titles from the data module's store and its current rate list.
Titles titles() { return Titles(DM->DSP(), DM->rates->rates()); }

// Cancels any pending insert or edit on whichever of the two title tables is open. A record left
// half-written by an aborted dialog or an exception is dropped here. Closed tables are skipped.
void backToBrowse()
{
    for (store::Table *t : {DM->Ttytn, DM->Ttytn_n})
        if (t->isOpen() && t->state() != store::State::Browse)
            t->cancel();
}

// The display mask of a column of "tytn".
QString maskOf(const QString &field)
{
    // The '_stopa' test and the settled-amount column are checked first because 'Rozliczone_kwota'
    // also ends in '_kwota' and would otherwise get the amount mask. For example, '37_stopa' and
    // 'Rozliczone_kwota' get ###,###,##0.00, '33_kwota' and '34_kwota_od' get the amount mask, and
    // '10_nazwa' gets an empty mask.
    if (field.endsWith(QLatin1String("_stopa")) || field == QLatin1String("Rozliczone_kwota"))
        return kNumber;
    for (const char *suffix : {"_kwota", "_kwota_od", "_kwota_odsetek", "_koszty"})
        if (field.endsWith(QLatin1String(suffix)))
            return kZl;
    return QString();
}

} // namespace

// ---------------------------------------------------------------- register

TFBtytul::TFBtytul(QWidget *parent)
    : RegisterWindow(DM->Ttytn,
                     {QStringLiteral("Usunąć tytuł ?"), QStringLiteral("Zmniejszyc numer kolejny tytułu ?"),
                      QStringLiteral("Anulować tytuł ?"), QStringLiteral("Przywrócić tytuł ?"),
                      QStringLiteral("Id_tytn")},
                     parent)
{
    setObjectName(QStringLiteral("TFBtytul"));
    setWindowTitle(QStringLiteral("Tytuły wykonawcze"));
    store::Table *t = DM->Ttytn;
    auto *col = new QVBoxLayout(this);

    grid_ = new widgets::DBGrid(this);
    grid_->setObjectName(QStringLiteral("titles"));
    grid_->setTable(t);
    QList<widgets::GridColumn> columns;
    // The grid has one column per field of the table's layout, captioned with the raw field name
    // and given width 0. Only 'Anulowane_S' is centred and bold.
    for (int i = 0; i < t->layout().fieldCount(); ++i) {
        const QString name = t->layout().field(i).name;
        widgets::GridColumn c{name, name, 0, maskOf(name)};
        if (name == QLatin1String("Anulowane_S")) {
            c.alignment = Qt::AlignCenter;
            c.bold = true;
        }
        columns << c;
    }
    grid_->setColumns(columns);
    // The column index of 'Anulowane' is looked up once and captured, so the colour callback does
    // no name lookup per cell. Rows whose value there is true are drawn red.
    const int cancelledColumn = t->layout().indexOf(QStringLiteral("Anulowane"));
    grid_->tableModel()->setTextColour([cancelledColumn](const store::Record &row, int) {
        return row.values.value(cancelledColumn).toBool() ? QColor(Qt::red) : QColor();
    });
    col->addWidget(grid_, 1);
    auto *navRow = new QHBoxLayout;
    navRow->addWidget(widgets::browseNavigator(t, grid_, this));
    navRow->addSpacing(16);
    navRow->addWidget(new QLabel(QStringLiteral("Opis"), this));
    navRow->addWidget(widgets::boundEdit(t, QStringLiteral("Opis"), this, 50, true), 1);
    col->addLayout(navRow);

    // Captions and index names pair up by position: 'Wg numeru' sorts by 5_numer1 and 'Wg kwoty
    // zob.' sorts by 33_kwota1.
    auto *sort = sortGroup({{QStringLiteral("Wg numeru"), QStringLiteral("Wg daty"), QStringLiteral("Wg NIP-u zob."),
                             QStringLiteral("Wg daty zob."), QStringLiteral("Wg kwoty zob.")},
                            {QStringLiteral("5_numer1"), QStringLiteral("6_data1"), QStringLiteral("13_nip1"),
                             QStringLiteral("32_okres1"), QStringLiteral("33_kwota1")}});
    col->addWidget(sort);

    auto *buttons = new QHBoxLayout;
    addCommandButtons(buttons);
    buttons->addSpacing(16);
    // print and printRegister are assigned from outside this window. Per the header, a hook left
    // unset shows its button disabled.
    addHook(QStringLiteral("Drukuj"), print, buttons);
    addHook(QStringLiteral("Ewidencja"), printRegister, buttons);
    widgets::addExportButton(grid_, QStringLiteral("Tytuły wykonawcze"), this, buttons);
    buttons->addStretch();
    connect(widgets::addButton(QStringLiteral("Pomoc"), this, buttons), &QPushButton::clicked, this, &TFBtytul::help);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    col->addLayout(buttons);

    // Brings the command buttons in line with the table's contents before the window is first
    // shown.
    updateButtons();
    resize(1000, 560);
}

bool TFBtytul::event(QEvent *e)
{
    // Another window may have changed the order of the shared view meanwhile.
    if (e->type() == QEvent::WindowActivate)
        setSortOrder(sortOrder());
    // Every event still reaches QDialog, so the activation handling adds to the default behaviour
    // and does not replace it.
    return QDialog::event(e);
}

void TFBtytul::addTitle() { AddTitle(); }

void TFBtytul::change()
{
    store::Table *t = DM->Ttytn;
    store::Table *n = DM->Ttytn_n;
    try {
        // An empty register has nothing to change. This return comes before either table leaves
        // browse state, so skipping the cleanup at the end is harmless.
        if (t->recordCount() == 0)
            return;
        t->edit();
        if (n->recordCount() == 0) {
            // A title written without its section N record gets one now.
            const qint64 id = DM->DSP().drawCounter(QStringLiteral("param"), QStringLiteral("Id_tytn_n"));
            n->append();
            n->setInteger(QStringLiteral("Id_tytn_n"), id);
            // Links the new section-N record to the title being edited through Id_tytn.
            n->setValue(QStringLiteral("Id_tytn"), t->value(QStringLiteral("Id_tytn")));
        } else {
            n->edit();
        }
        // When the editor is accepted, the title and its section N are posted together. Any other
        // result cancels both records.
        if (widgets::execDialog(windows().FEtytn.get()) == QDialog::Accepted)
            titles().post(*t, *n);
        else
            Titles::cancel(*t, *n);
    } catch (const std::exception &e) {
        // Both tables are cancelled before the error box appears. The call after the block then
        // finds nothing left to cancel.
        backToBrowse();
        widgets::showError(e);
    }
    backToBrowse();
}

// These overrides answer RegisterWindow's hooks by delegating to Titles, to the windows registry
// and to the file-local backToBrowse.
QDialog *TFBtytul::searchDialog() const { return windows().Ffind_tyt.get(); }

QDialog *TFBtytul::detailsDialog() const { return windows().FItytn.get(); }

bool TFBtytul::isLastDrawn(qint64 id) { return titles().isLastDrawn(id); }

void TFBtytul::removeStored(qint64 id, bool decreaseNumber) { titles().remove(id, decreaseNumber); }

void TFBtytul::storeCancelled(store::Table &t, bool cancelled) { Titles::setCancelled(t, cancelled); }

void TFBtytul::backToBrowse() { dunning::backToBrowse(); }

void TFBtytul::help()
{
    // The help window is checked before use because the registry may not hold it.
    if (windows().FHtytul)
        widgets::execDialog(windows().FHtytul.get());
}

// ---------------------------------------------------------------- AddTitle

void AddTitle()
{
    // Nothing happens unless the contractors register exists and the clerk confirms a choice in
    // it. The Tek table is then passed whole to fillForContractor below.
    if (!windows().FBek || windows().FBek->choose(QStringLiteral("Wybierz kontrahenta tytułu wykonawczego"), 1) != QDialog::Accepted)
        return;
    store::Table *t = DM->Ttytn;
    store::Table *n = DM->Ttytn_n;
    try {
        // This and the next two early returns come before anything is appended, so they leave both
        // title tables untouched.
        if (DM->Tek->recordCount() == 0)
            return;
        if (widgets::execDialog(windows().FCtype_add.get()) != QDialog::Accepted)
            return;
        const TitleKind kind = windows().FCtype_add->kind();
        TitleData data;
        // Only a TYT-1 title asks for its receivable. Other kinds go on with a default-constructed
        // TitleData.
        if (kind == TitleKind::Tyt1) {
            if (widgets::execDialog(windows().FEfakt.get()) != QDialog::Accepted)
                return;
            data = windows().FEfakt->data();
        }
        Titles rules = titles();
        // The numbers stay used whatever becomes of the title.
        const TitleNumbers numbers = rules.drawNumbers();
        // The title is appended and given its id first, then the section-N record is appended.
        // fillForContractor therefore receives both records in insert state.
        t->append();
        t->setInteger(QStringLiteral("Id_tytn"), numbers.idTytn);
        n->append();
        // Fills both records from the contractor, the drawn numbers, the chosen kind and its data,
        // using today's date. A missing rate period is only reported and does not stop the title.
        const FillNotes notes = rules.fillForContractor(*t, *n, numbers, *DM->Tek, kind, data, QDate::currentDate());
        if (notes.missingRate)
            widgets::showMessage(QStringLiteral("Brak przedziału czasowego w tabeli stawek !"));
        if (widgets::execDialog(windows().FEtytn.get()) == QDialog::Accepted) {
            rules.post(*t, *n);
            // After posting, the register is moved to the new title by its id.
            t->locate(QStringLiteral("Id_tytn"), numbers.idTytn);
        } else {
            Titles::cancel(*t, *n);
        }
    } catch (const std::exception &e) {
        backToBrowse();
        widgets::showError(e);
    }
    backToBrowse();
}

void showTitleRegister(qint64 idTytn)
{
    if (!windows().FBtytul)
        return;
    // An id of 0 means no title is given, and the register opens wherever it stands. Otherwise the
    // table is refreshed first so that a title posted elsewhere can be found. A failed refresh or
    // locate goes to prompt::swallowed, and the register still opens.
    if (idTytn != 0) {
        try {
            DM->Ttytn->refresh();
            DM->Ttytn->locate(QStringLiteral("Id_tytn"), idTytn);
        } catch (const std::exception &e) {
            prompt::swallowed("showTitleRegister", e);
        }
    }
    widgets::execDialog(windows().FBtytul.get());
}

// ---------------------------------------------------------------- search

TFfind_tyt::TFfind_tyt(QWidget *parent)
    : widgets::NumberSearch(QStringLiteral("TFfind_tyt"), DM->Ttytn, QStringLiteral("05_numer"),
                            QStringLiteral("Numer tytułu musi być liczbą całkowitą."), parent)
{
}

// ---------------------------------------------------------------- details

TFItytn::TFItytn(QWidget *parent) : QDialog(parent)
{
    // Shows the current Ttytn record: the creditor's NIP, the number and the date in a header box,
    // followed by fourteen labelled rows that carry the form's position numbers.
    setObjectName(QStringLiteral("TFItytn"));
    setWindowTitle(QStringLiteral("Tytuł wykonawczy - szczegóły"));
    store::Table *t = DM->Ttytn;
    auto *col = new QVBoxLayout(this);
    auto *header = new QGroupBox(QStringLiteral("Nagłówek"), this);
    auto *hf = new QFormLayout(header);
    hf->addRow(QStringLiteral("NIP wierzyciela"), widgets::boundEdit(t, QStringLiteral("01_nip"), header, 13, true));
    hf->addRow(QStringLiteral("Numer tytułu"), widgets::boundEdit(t, QStringLiteral("05_numerS"), header, 15, true));
    hf->addRow(QStringLiteral("Data"), widgets::boundEdit(t, QStringLiteral("06_data"), header, 10, true));
    col->addWidget(header);
    auto *form = new QFormLayout;
    const std::pair<const char *, const char *> rows[] = {
        {"7.organ egzekucyjny", "07_organ"},
        {"10.Nazwa pełna / Nazwisko, pierwsze imię, drugie imię", "10_nazwa"},
        {"13.NIP", "13_nip"},
        {"14.REGON / PESEL", "14_regon"},
        {"15.Telefon", "15_telefon"},
        {"16.Przedsiębiorstwo, zajęcie, zawód lub pracodaawca zobowiązanego", "16_przedsiebiorstwo"},
        {"23.Ulica", "23_ulica"},
        {"24.Nr domu", "24_dom"},
        {"25.Nr lokalu", "25_lokal"},
        {"26.Miejscowość", "26_miejscowosc"},
        {"27.Kod pocztowy", "27_kod"},
        {"28.Poczta", "28_poczta"},
        {"49.Upomnienie doręczono w dniu", "49_doreczono"},
        {"53.Data", "53_data"}};
    // Labels hold Polish letters and are decoded as UTF-8, while the field names are plain ASCII
    // and are decoded as Latin-1.
    for (const auto &[label, field] : rows)
        form->addRow(QString::fromUtf8(label), widgets::boundEdit(t, QString::fromLatin1(field), this, 40, true));
    col->addLayout(form);
    widgets::addClosingOk(this, col);
}

// ---------------------------------------------------------------- help

const QStringList TFHtytul::kLines = {
    QStringLiteral("Dialog TYTUŁY WYKONAWCZE pozwala na przeglądanie wystawionych dokumentów. Możemy użyć przycisku "
                   "DODAJ, aby utworzyć tytuł "),
    QStringLiteral("nie związany z żadnym upomnieniem. Jednak wygodniej jest użyć okna dialogowego przeglądania "
                   "upomnień, w którym do danej pozycji "),
    QStringLiteral("można wygenerować tytuł wykonawczy automatycznie."),
    QStringLiteral("Edycja tytułu polega na wybraniu sekcji dokumentu i zmianie jego parametrów."),
    QStringLiteral("Po wciśnięciu przycisku DRUKUJ pojawi się dialog z wyborem zakresu drukowania. Przyciski po prawej "
                   "stronie pozwalają na podgląd każdej "),
    QStringLiteral("ze stron tytułu."),
    QString(),
};

// The help text is kLines joined with newlines. The trailing empty entry makes the text end with a
// newline.
TFHtytul::TFHtytul(QWidget *parent, const QString &objectName)
    : TFHopis(objectName, QStringLiteral("Tytuły wykonawcze - opis"), kLines.join(QLatin1Char('\n')), parent)
{
    resize(640, 300);
}

// ---------------------------------------------------------------- program

void createTitleWindows(QWidget *parent)
{
    // Each assignment replaces any window already in the registry. FEtytn, FCtype_add and FEfakt
    // are dereferenced elsewhere without a check, whereas FBek, FBtytul and FHtytul are tested
    // before use.
    windows().FBtytul = std::make_unique<TFBtytul>(parent);
    windows().FEtytn = std::make_unique<TFEtytn>(parent);
    windows().FItytn = std::make_unique<TFItytn>(parent);
    windows().Ffind_tyt = std::make_unique<TFfind_tyt>(parent);
    windows().FEfakt = std::make_unique<TFEfakt>(parent);
    windows().FHtytul = std::make_unique<TFHtytul>(parent);
    windows().FCtype_add = std::make_unique<TFctype_add>(parent);
}


void registerTitleActions()
{
    // NewTitle runs the same flow as the register's 'Dodaj'. TitleRegister opens the register with
    // no title to locate.
    windows().FMenu->setActionHandler(NewTitle, [] { AddTitle(); });
    windows().FMenu->setActionHandler(TitleRegister, [] { showTitleRegister(); });
}

} // namespace dunning
