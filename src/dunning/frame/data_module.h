#pragma once

#include "common/interest.h"
#include "common/windows/program_frame.h"
#include "platform/store/query.h"
#include "platform/store/table.h"

#include <QObject>
#include <functional>
#include <memory>

namespace dunning {

// Flags of the main window that start-up and the data module read.
struct Flags : common::StartFlags {
    bool summaryPrintRunning = false;
    bool InterestInfoMode = false;
};
Flags &flags();

// The data module of rivovo: the connection "RIVOVO" and every view the
// windows work on, with their orders, links, filters and new-record rules.
class TDM : public QObject {
    Q_OBJECT
public:
    // Opens the connection and the views marked open at start. Throws
    // store::Error when the database or a table cannot be opened.
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    store::Database &DSP() { return *db_; }
    // Disconnects: every view is closed.
    void disconnectDatabase();

    // The views, one line each: what the windows use it for.
    store::Table *Tupn;     // reminder headers of the register, by number, cancelled ones hidden
    store::Table *Tupp;     // positions of the current reminder, with the interest columns
    store::Table *Tparam;   // the one record of parameters and counters
    store::Table *Tsfkrn1;  // receivables of the current contractor, offered for a new reminder
    store::Table *Tsfkrn2;  // unsettled payments of the current contractor, shown beside them
    store::Table *Ttytn;    // title register, cancelled and other offices' titles hidden
    store::Table *Ttytn1;   // titles made from the current reminder position
    store::Table *Tupp2;    // reminder positions already issued for the offered receivable
    store::Table *Tsfkrn;   // the unsettled-entries register: receivables only
    store::Table *Tek;      // contractors; filtered to those marked "U" when the register asks
    store::Table *Tupn1;    // the reminder of the register's current position (Tupp1)
    store::Table *Tupp1;    // reminder positions of the register's current entry
    store::Table *Ttytw;    // title template: the creditor's standing data
    store::Table *Tupp3;    // all reminder positions, for look-ups that must not move the others
    store::Table *Tewoj;    // voivodeships register
    store::Table *Teus;     // tax offices register
    store::Table *Tver;     // the data version the start-up checks
    store::Table *Ttemp1;   // scratch record of the tax-office choice
    store::Table *Tsfkrn3;  // the entry of the current reminder position
    store::Table *Ttytn_r;  // four-row detail of the current title
    store::Table *Ttytn_n;  // spouse or partners of the current title
    store::Table *Ttytn_k1; // receivables of the current title
    store::Table *Ttytn_r1; // "tytn_r" free of any master
    store::Table *Ttytn_n1; // "tytn_n" free of any master
    store::Table *Ttytn_k;  // "tytn_k" free of any master
    store::Table *Ttytn2;   // titles of the register's current reminder (Tupn1)
    store::Table *Tso;      // interest-rate table, by date
    store::Table *Tek1;     // contractor of the register's current entry
    store::Table *Tuser;    // users, for the log-in and the password change
    std::unique_ptr<store::Query> Qtytn1; // entries with their reminders and titles, for the printed list
    std::unique_ptr<store::Query> Qtest;  // the duplicate checks' query; unused, the checks run their own
    // The rate table as the interest computation reads it.
    common::RateSource *rates = nullptr;

    // Interest columns of the reminder positions, only while InterestInfoMode is on.
    void TuppCalcFields(store::RowRef &r);

    // Record filters.
    bool Tsfkrn1FilterRecord(const store::RowRef &r) const;
    bool Tsfkrn2FilterRecord(const store::RowRef &r) const;
    bool TsfkrnFilterRecord(const store::RowRef &r) const;
    bool TekFilterRecord(const store::RowRef &r) const;
    bool TtytnFilterRecord(const store::RowRef &r) const;
    bool Ttytn1FilterRecord(const store::RowRef &r) const;

    // New-record rules: the number comes from the counter of "param".
    void TeusNewRecord(store::Table &t);
    void TewojNewRecord(store::Table &t);

    // The tax-office choice ("Tylko wybrany Urząd Skarbowy") the title filter follows.
    bool onlyChosenTaxOffice = false;
    qint64 chosenTaxOffice = 0;

    static const QStringList kQtytn1Sql;

private:
    store::Table *view(const QString &table);
    bool opcje4() const;
    QVariant currentContractor() const;

    std::unique_ptr<store::Database> db_;
};

// The single data module, as the windows reach it.
extern TDM *DM;

// Re-reads the views after a step that is stored already. A failure (a lost
// connection, say) is told after `done`, so that nobody takes the step for
// undone and makes it again; false then.
bool rereadAfterStoredStep(const QString &done, const std::function<void()> &reread);

} // namespace dunning
