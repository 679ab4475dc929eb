/*
 * Creates the connection "DECYZJE" and one store::Table per table that the windows use. Table
 * declarations are registered in the catalog before the alias is opened, and every view is then
 * built over the single Database held in db_. The two numbered registers draw their new ids from
 * shared "param" counters through on-new-record hooks. All views except "user" are opened at the
 * end of the constructor.
 */
#include "decisions/frame/datamodule.h"

#include "common/tables.h"
#include "decisions/tables.h"

namespace decisions {

store::Table *TDM::view(const QString &table)
{
    // Parented to the data module, so each view is owned by TDM and lives exactly as long as it
    // does.
    return new store::Table(*db_, table, this);
}

TDM::TDM(QObject *parent) : QObject(parent)
{
    // Both table sets are declared before the alias is opened, so the views created below can be
    // resolved by name.
    common::declareTables(store::Catalog::instance());
    decisions::declareTables(store::Catalog::instance());
    db_.reset(common::openUpgradedAlias(QStringLiteral("DECYZJE")));

    Tred = view(QStringLiteral("red"));
    Tren = view(QStringLiteral("ren"));
    Tek = view(QStringLiteral("ek"));
    Tek->setOrderFields({QStringLiteral("Numer")});
    Tparam = view(QStringLiteral("param"));
    Trparam = view(QStringLiteral("rparam"));
    Trver = view(QStringLiteral("rver"));
    Tuser = view(QStringLiteral("user"));
    Teus = view(QStringLiteral("eus"));
    Teus->setOrderFields({QStringLiteral("Id_eus")});
    // New offices and voivodeships are numbered from "param" as in rivovo, so
    // both programs keep one numbering.
    Teus->setOnNewRecord([this](store::Table &t) {
        // The hook runs when a record is inserted, so an insert that is later cancelled still uses
        // up the drawn number.
        t.setInteger(QStringLiteral("Id_eus"), db_->drawCounter(QStringLiteral("param"), QStringLiteral("Id_eus")));
    });
    Tewoj = view(QStringLiteral("ewoj"));
    Tewoj->setOnNewRecord([this](store::Table &t) {
        t.setInteger(QStringLiteral("Id_ewoj"), db_->drawCounter(QStringLiteral("param"), QStringLiteral("Id_ewoj")));
    });
    // Tuser is left closed here; the password change in the main window opens it when needed.
    for (store::Table *t : {Tred, Tren, Tek, Tparam, Trparam, Trver, Teus, Tewoj})
        t->open();
}

TDM::~TDM() = default;

void TDM::disconnectDatabase()
{
    // Does nothing when no connection is held.
    if (db_)
        db_->close();
}

} // namespace decisions
