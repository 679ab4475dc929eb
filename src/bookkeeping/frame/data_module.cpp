/*
 * Sets up the data module: it declares both table catalogs, opens the upgraded "DBdochody"
 * connection and creates one view per table, with an index or sort order where the windows need
 * one. Before any view is opened, the dictionaries get guards against duplicate keys and the
 * symbol table gets a guard against deleting a symbol in use. A second, filtered view of "ddkn"
 * gets a computed interest field for the settlements. All views are children of the module and
 * share one connection; `Tuser` is the only one left closed.
 */
#include "bookkeeping/frame/data_module.h"

#include "bookkeeping/budget/budget_classification.h"
#include "bookkeeping/tables.h"

#include "common/interest.h"
#include "common/tables.h"
#include "platform/prompt/prompt.h"

#include <QDate>

namespace bookkeeping {

namespace {

// Refuses to store a record whose `key` another record of the table has. The
// store runs the check in the transaction of the write.
void refuseDuplicateKey(store::Table &t, const QString &key, const QString &message,
                        std::function<void(store::Table &)> alsoCheck = {})
{
    // `alsoCheck` runs first, so its refusal wins, and it runs even when the key is empty; a
    // record with an empty key is never compared with others.
    t.setBeforePost([key, message, alsoCheck](store::Table &t) {
        if (alsoCheck)
            alsoCheck(t);
        if (t.isEmpty(key))
            return;
        store::Query q(t.database());
        // The current record is excluded by `_id`, so saving an edit that keeps its own key
        // passes. Example: if "Numer" 5 belongs to `_id` 12, editing `_id` 12 finds nothing, but a
        // new record with 5 finds `_id` 12 and throws.
        q.setSql(QStringLiteral("SELECT 1 AS found FROM %1 WHERE %2 = :v AND _id <> :id LIMIT 1").arg(t.tableName(), key));
        q.bind(QStringLiteral("v"), t.value(key));
        q.bind(QStringLiteral("id"), t.currentId());
        q.open();
        if (!q.isEmpty())
            throw store::Error(message);
    });
}

} // namespace

store::Table *TDM::view(const QString &table)
{
    // Each call makes a separate view on the one connection, so `Tddkn` and `Tddkn_r` keep their
    // own position, index and filter over the same "ddkn".
    return new store::Table(*db_, table, this);
}

TDM::TDM(QObject *parent) : QObject(parent)
{
    common::declareTables(store::Catalog::instance());
    bookkeeping::declareTables(store::Catalog::instance());
    db_.reset(common::openUpgradedAlias(QStringLiteral("DBdochody")));

    Tddkn = view(QStringLiteral("ddkn"));
    Tddkn->setIndexName(QStringLiteral("Dsymbol_numer_rok01"));
    Tddknzo = view(QStringLiteral("ddknzo"));
    Tddknzo->setIndexName(QStringLiteral("Drok01"));
    Tddkn_i = view(QStringLiteral("ddkn_i"));
    Tddkn_w = view(QStringLiteral("ddkn_w"));
    Tdparam = view(QStringLiteral("dparam"));
    Tdetyp = view(QStringLiteral("detyp"));
    Tdepar = view(QStringLiteral("depar"));
    Tdemiejsc = view(QStringLiteral("demiejsc"));
    Tdedzial = view(QStringLiteral("dedzial"));
    Tdeplac = view(QStringLiteral("deplac"));
    Tdekonto = view(QStringLiteral("dekonto"));
    Tdesymbol = view(QStringLiteral("desymbol"));
    // A symbol that documents carry stays: they could no longer be checked.
    Tdesymbol->setBeforeDelete([this](store::Table &t) {
        // Only "ddkn" is searched, so documents in "ddknzo" do not hold a symbol back.
        store::Query q(*db_);
        q.setSql(QStringLiteral("SELECT 1 AS found FROM ddkn WHERE Dsymbol = :s LIMIT 1"));
        q.bind(QStringLiteral("s"), t.text(QStringLiteral("Symbol")));
        q.open();
        if (!q.isEmpty())
            throw store::Error(QString::fromUtf8("Isnieje zapis wykorzystujący to pole."));
    });
    // Reports join the dictionaries by number: a number typed twice would
    // print every document of it twice.
    for (store::Table *t : {Tdetyp, Tdepar, Tdemiejsc, Tdedzial, Tdeplac, Tdekonto})
        refuseDuplicateKey(*t, QStringLiteral("Numer"), QString::fromUtf8("Podany numer już istnieje w ewidencji."),
                           t == Tdepar ? checkParagraphClassification : std::function<void(store::Table &)>());
    refuseDuplicateKey(*Tdesymbol, QStringLiteral("Symbol"), QString::fromUtf8("Podany symbol już istnieje w ewidencji."));
    Tdver = view(QStringLiteral("dver"));
    Tek = view(QStringLiteral("ek"));
    Tek->setOrderFields({QStringLiteral("Numer")});
    Tparam = view(QStringLiteral("param"));
    Tsfkrn = view(QStringLiteral("sfkrn"));
    Tso = view(QStringLiteral("so"));
    Tso->setIndexName(QStringLiteral("od_daty01"));
    Tver = view(QStringLiteral("ver"));
    Teus = view(QStringLiteral("eus"));
    Teus->setOrderFields({QStringLiteral("Id_eus")});
    Tewoj = view(QStringLiteral("ewoj"));
    Tuser = view(QStringLiteral("user"));

    Tddkn_r = view(QStringLiteral("ddkn"));
    Tddkn_r->setIndexName(QStringLiteral("Kkontrahent01"));
    // Keeps only posted documents that are not reversed and still have a positive amount to
    // settle, indexed by contractor.
    Tddkn_r->setFilterExpression(QStringLiteral("Zatwierdzony = 'K' AND Storno = '' AND Kwota > 0"));
    Tddkn_r->setFiltered(true);
    Tddkn_r->addCalcField(QStringLiteral("odsetki"), store::FieldType::Number);
    rates = new common::RateSource(Tso, this);
    // The handler runs for each row it computes. Interest counts from the due date up to the
    // computer's current date, not the menu's date. If the interest calculation throws, the error
    // is logged and the row shows 0.
    Tddkn_r->setCalcHandler([this](store::RowRef &r) {
        double interest = 0;
        try {
            // A payment left open is the contractor's credit: it bears no interest.
            if (r.text(QStringLiteral("Rodzaj")) != QLatin1String("Z"))
                interest = common::CalcInterest(*rates, false, r.date(QStringLiteral("Ddataplatnosci")),
                                                QDate::currentDate(), r.number(QStringLiteral("Kwota")));
        } catch (const std::exception &e) {
            prompt::swallowed("TDM::Tddkn_r odsetki", e);
        }
        r.setValue(QStringLiteral("odsetki"), interest);
    });

    Qddkn1 = std::make_unique<store::Query>(*db_);
    Qtest = std::make_unique<store::Query>(*db_);

    // The views are opened only after every guard and the calc field are in place. An error while
    // opening leaves the constructor by throwing.
    for (store::Table *t : {Tdparam, Tparam, Tddkn, Tddknzo, Tddkn_i, Tddkn_w, Tdetyp, Tdepar, Tdemiejsc, Tdedzial,
                            Tdeplac, Tdekonto, Tdesymbol, Tdver, Tek, Tsfkrn, Tso, Tver, Teus, Tewoj, Tddkn_r})
        t->open();
}

TDM::~TDM() = default;

void TDM::disconnectDatabase()
{
    // Called by the Exit command just before the main window closes.
    if (db_)
        db_->close();
}

} // namespace bookkeeping
