/*
 * Builds the loader's data module. It registers the table declarations in the shared catalog,
 * opens one database connection for a directory and one view per table the load uses, and reads
 * and writes the loader options kept in the first record of viopt. The constructor throws
 * store::Error when viopt or param has no first record, so the rest of the code can count on both
 * being present at start. The destructor drops the views before db_, which each Table was built
 * on.
 */
#include "datamodule.h"

#include "common/tables.h"
#include "tables.h"

namespace loader {

using store::Error;
using store::Table;

namespace {

// Runs on every construction, and both calls go to the same catalog singleton: the common tables
// first, then the loader's own.
void declare()
{
    common::declareTables(store::Catalog::instance());
    loader::declareTables(store::Catalog::instance());
}

// An empty field reads as nullopt rather than as a number, so options() can tell a blank WN1_poz
// or WN2_poz from one that holds a value.
std::optional<qint64> optionalInteger(const Table &t, const QString &field)
{
    if (t.isEmpty(field))
        return std::nullopt;
    return t.integer(field);
}

// The reverse of optionalInteger for writing: nullopt becomes an invalid QVariant, which
// storeOptions hands to setValue for a field with no value.
QVariant toVariant(const std::optional<qint64> &v) { return v ? QVariant(*v) : QVariant(); }

} // namespace

TDM::TDM(const QString &directory, QObject *parent) : QObject(parent)
{
    declare();
    db_ = std::make_unique<store::Database>(QString::fromUtf16(kConnectionName), directory);
    // Every table except sfkrn is built and opened through this lambda, which only reads db_,
    // already set on the line above.
    auto open = [&](const QString &name) {
        auto t = std::make_unique<Table>(*db_, name);
        t->open();
        return t;
    };
    param_ = open(QStringLiteral("param"));
    sfkrn_ = std::make_unique<Table>(*db_, QStringLiteral("sfkrn"));
    // The same condition is given twice, as a test on each row's NALZAP and KWNDAT_1 and as an SQL
    // WHERE text built from the same two constants, so a change to one must be made to the other.
    sfkrn_->setRecordFilter(
        [](const store::RowRef &r) {
            return r.integer(QStringLiteral("NALZAP")) == common::kEntryReceivable
                   && r.integer(QStringLiteral("KWNDAT_1")) == common::kDebitAccountByHand;
        },
        [] {
            return store::SqlPredicate{QStringLiteral("NALZAP = %1 AND KWNDAT_1 = %2")
                                           .arg(common::kEntryReceivable)
                                           .arg(common::kDebitAccountByHand),
                                       {}, true};
        });
    sfkrn_->setFiltered(true);
    sfkrn_->open();
    ek_ = open(QStringLiteral("ek"));
    sfkzk_ = open(QStringLiteral("sfkzk"));
    viopt_ = open(QStringLiteral("viopt"));
    if (!viopt_->first())
        throw Error(QStringLiteral("Brak rekordu opcji ładowania w tabeli \"viopt\". Uruchom program Upgrade."));
    if (!param_->first())
        throw Error(QStringLiteral("Brak rekordu parametrów w tabeli \"param\". Uruchom program Upgrade."));
}

TDM::~TDM()
{
    // Views before their connection.
    param_.reset();
    sfkrn_.reset();
    ek_.reset();
    sfkzk_.reset();
    viopt_.reset();
}

std::unique_ptr<TDM> TDM::openAlias()
{
    return std::make_unique<TDM>(store::Alias::directory(QStringLiteral("KW_RIVOVO")));
}

// Repositions on the first record each time, so a record removed after construction throws here as
// well.
Options TDM::options()
{
    Table &v = *viopt_;
    if (!v.first())
        throw Error(QStringLiteral("Brak rekordu opcji ładowania w tabeli \"viopt\". Uruchom program Upgrade."));
    Options o;
    o.receivables = v.text(QStringLiteral("Fnaleznosci"));
    o.contractors = v.text(QStringLiteral("Fkontrahenci"));
    o.wn1 = v.text(QStringLiteral("WN1"));
    o.wn1Pos = optionalInteger(v, QStringLiteral("WN1_poz"));
    o.wn2 = v.text(QStringLiteral("WN2"));
    o.wn2Pos = optionalInteger(v, QStringLiteral("WN2_poz"));
    o.coding = v.text(QStringLiteral("PL"));
    return o;
}

// Comparing with the stored record first means an unchanged set writes nothing; any exception
// while editing cancels the edit and is rethrown to the caller.
void TDM::storeOptions(const Options &o)
{
    if (options() == o)
        return;
    Table &v = *viopt_;
    v.edit();
    try {
        v.setText(QStringLiteral("Fnaleznosci"), o.receivables);
        v.setText(QStringLiteral("Fkontrahenci"), o.contractors);
        v.setText(QStringLiteral("WN1"), o.wn1);
        v.setValue(QStringLiteral("WN1_poz"), toVariant(o.wn1Pos));
        v.setText(QStringLiteral("WN2"), o.wn2);
        v.setValue(QStringLiteral("WN2_poz"), toVariant(o.wn2Pos));
        v.setText(QStringLiteral("PL"), o.coding);
        v.post();
    } catch (...) {
        v.cancel();
        throw;
    }
}

} // namespace loader
