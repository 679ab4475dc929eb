#pragma once

#include "platform/store/query.h"
#include "platform/store/table.h"

#include <QObject>
#include <memory>

namespace common { class RateSource; }

namespace bookkeeping {

// The data module of dochody: the connection "DBdochody" and the views the
// windows work on.
class TDM : public QObject {
    Q_OBJECT
public:
    // Opens the connection and the views open at start. Throws store::Error
    // when the database or a table cannot be opened.
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    store::Database &DBdochody() { return *db_; }
    void disconnectDatabase();

    // The views, one line each: what the windows use it for.
    store::Table *Tddkn;     // documents of the current year: the main grid
    store::Table *Tddknzo;   // documents of closed years: the grid in closed-period mode
    store::Table *Tddkn_i;   // kept open, never used
    store::Table *Tddkn_w;   // booking templates
    store::Table *Tdparam;   // this program's parameters: year, record counter, "CheckAuth"
    store::Table *Tdetyp;    // types
    store::Table *Tdepar;    // budget paragraphs
    store::Table *Tdemiejsc; // places
    store::Table *Tdedzial;  // branches
    store::Table *Tdeplac;   // outposts
    store::Table *Tdekonto;  // accounts
    store::Table *Tdesymbol; // document symbols and their next numbers
    store::Table *Tdver;     // kept open, never used
    store::Table *Tek;       // contractors
    store::Table *Tparam;    // shared parameters: the body's data, contractor numbering
    store::Table *Tsfkrn;    // unsettled entries handed to the reminders
    store::Table *Tso;       // interest rates
    store::Table *Tver;      // the data version the start-up checks
    store::Table *Teus;      // tax offices
    store::Table *Tewoj;     // voivodeships
    store::Table *Tuser;     // users of the log-in; opened when asked for
    store::Table *Tddkn_r;   // posted, not reversed documents still to settle, with their interest

    std::unique_ptr<store::Query> Qddkn1; // the document check's duplicate query
    std::unique_ptr<store::Query> Qtest;  // the contractors register's checks

    common::RateSource *rates = nullptr;

private:
    store::Table *view(const QString &table);
    std::unique_ptr<store::Database> db_;
};

} // namespace bookkeeping
