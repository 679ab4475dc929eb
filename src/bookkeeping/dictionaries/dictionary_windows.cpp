/*
 * Builds the dictionary windows over the tables of TDM. Each TFEwidencja wraps a common dictionary
 * dialog around one table, with grid columns made by the local column helper.
 * makeDictionaryWindows creates all eight windows under one parent and returns them in a
 * DictionaryWindows. It also gives the symbols window a delete check that asks ddkn whether any
 * document uses the current symbol. Closing with any result but Accepted throws away the row being
 * edited before the dialog closes.
 */
#include "bookkeeping/dictionaries/dictionary_windows.h"

#include "bookkeeping/frame/data_module.h"

#include "platform/store/query.h"
#include "platform/widgets/navigator.h"
#include "platform/widgets/prompt.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace bookkeeping {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// Makes a grid column for a field. Without a caption the field name itself is shown, and the width
// is passed through as given: column("Numer") gives caption "Numer" and width 0.
widgets::GridColumn column(const char *field, const char *caption = nullptr, int width = 0)
{
    widgets::GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = caption ? s(caption) : c.field;
    c.width = width;
    return c;
}

} // namespace

TFEwidencja::TFEwidencja(const QString &objectName, store::Table *table, const QString &caption,
                         const QString &group, const QList<widgets::GridColumn> &columns, QWidget *parent)
    : common::TFDictionary(table, caption, columns, group, parent)
{
    // The object name passed in, such as "TFEtyp", names the window; the table comes separately.
    setObjectName(objectName);
    // A double click chooses the record; typing edits it.
    grid()->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // recordActivated closes the dialog as accepted, so the caller takes the table's current
    // record as the choice.
    connect(grid(), &widgets::DBGrid::recordActivated, this, &QDialog::accept);
    // Only the first button box found gets the extra "Anuluj" button; when there is none, no
    // button is added.
    if (auto *box = findChild<QDialogButtonBox *>()) {
        QPushButton *cancel = box->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
}

// Accepted goes through TFDictionary::done unchanged. Every other result first discards the cell
// editor and any pending edit, then calls QDialog::done directly and skips TFDictionary::done.
void TFEwidencja::done(int result)
{
    if (result == QDialog::Accepted) {
        common::TFDictionary::done(result);
        return;
    }
    // "Anuluj" drops the row being typed.
    grid()->closeCellEditor(false);
    // The cancel is tried only on an open table that is out of browse state. An error from it is
    // shown, and the window still closes.
    try {
        if (table()->isOpen() && table()->state() != store::State::Browse)
            table()->cancel();
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
    QDialog::done(result);
}

// Each window is created once here with parent as its Qt parent. The caller keeps the returned
// pointers.
DictionaryWindows makeDictionaryWindows(TDM *dm, QWidget *parent)
{
    DictionaryWindows w;
    w.types = new TFEwidencja(QStringLiteral("TFEtyp"), dm->Tdetyp, QStringLiteral("Ewidencja - typy"),
                              QStringLiteral("Typ"), {column("Numer"), column("Typ", nullptr, 300)}, parent);
    w.paragraphs = new TFEwidencja(QStringLiteral("TFEpar"), dm->Tdepar, QStringLiteral("Ewidencja - paragrafy"),
                                   QStringLiteral("Paragraf"),
                                   {column("Numer"), column("Paragraf", nullptr, 300), column("Kl_dzial", "Dział", 60),
                                    column("Kl_rozdzial", "Rozdział", 80), column("Kl_paragraf", "Paragraf klas.", 100)},
                                   parent);
    w.places = new TFEwidencja(QStringLiteral("TFEmiejsc"), dm->Tdemiejsc, s("Ewidencja - miejscowości"),
                               s("Miejscowość"), {column("Numer"), column("Miejscowosc", "Miejscowość", 300)},
                               parent);
    w.branches = new TFEwidencja(QStringLiteral("TFEdzial"), dm->Tdedzial, s("Ewidencja - oddziały"), s("Oddział"),
                                 {column("Numer"), column("Dzial", "Oddział", 300)}, parent);
    w.outposts = new TFEwidencja(QStringLiteral("TFEplac"), dm->Tdeplac, s("Ewidencja - placówki"), s("Placówka"),
                                 {column("Numer"), column("Placowka", "Placówka", 300)}, parent);
    w.accounts = new TFEwidencja(QStringLiteral("TFEkonto"), dm->Tdekonto, QStringLiteral("Ewidencja - konta"),
                                 QStringLiteral("Konto"), {column("Numer"), column("Konto", nullptr, 300)}, parent);
    w.symbols = new TFEwidencja(QStringLiteral("TFEsymbol"), dm->Tdesymbol, s("Ewidencja - symbole dowodów"),
                                s("Dowód"),
                                {column("Symbol"), column("Numer"), column("Opis", nullptr, 240), column("Paragraf")},
                                parent);
    // A symbol that documents carry is refused before the confirmation.
    store::Table *symbols = dm->Tdesymbol;
    store::Database *db = &dm->DBdochody();
    // Returning false refuses the delete. A closed or empty symbols table lets the delete through
    // without a query.
    w.symbols->navigator()->setDeleteCheck([symbols, db] {
        if (!symbols->isOpen() || symbols->recordCount() == 0)
            return true;
        store::Query q(*db);
        // One matching ddkn row is enough to refuse, hence LIMIT 1. The bound value is the Symbol
        // field of the symbols table's current record.
        q.setSql(QStringLiteral("SELECT 1 AS found FROM ddkn WHERE Dsymbol = :s LIMIT 1"));
        q.bind(QStringLiteral("s"), symbols->text(QStringLiteral("Symbol")));
        q.open();
        if (q.isEmpty())
            return true;
        widgets::showMessage(s("Isnieje zapis wykorzystujący to pole."));
        return false;
    });
    // The templates window keeps ddkn_w, whose code, text and amount column names match those that
    // TFEdowod::insertTemplate copies into a document.
    w.templates = new TFEwidencja(
        QStringLiteral("TFEwzorce"), dm->Tddkn_w, s("Wzorce dekretów"), QStringLiteral("Konto"),
        {column("Numer"), column("Dsymbol", "Symbol"), column("Dtresc", "Treść", 200),
         column("Dkwotawn", "Kwota WN", 90), column("Dkwotama", "Kwota MA", 90), column("Kwn", "WN"),
         column("Kma", "MA"), column("Ktyp", "Typ"), column("Kparagraf", "Paragraf"),
         column("Kmiejscowosc", "Miejsc."), column("Kdzial", "Dział"), column("Koddzial", "Oddział"),
         column("Kplacowka", "Plac."), column("Kkontrahent", "Kontrah.")},
        parent);
    return w;
}

} // namespace bookkeeping
