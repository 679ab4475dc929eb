#pragma once

#include "common/interest.h"
#include "platform/store/query.h"
#include "platform/store/table.h"

#include <QObject>
#include <memory>

namespace dunning {

// Flags of the main window that start-up and the data module read.
struct Flags {
    bool firstActivationPending = true;
    bool versionChecked = false;
    bool dataModuleFailed = false;
    bool summaryPrintRunning = false;
    bool loginDone = false;
    // "CheckAuth" as it was at start-up: a change takes effect at the next start.
    bool loginRequired = false;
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

    // Views (see the table of the data module).
    store::Table *Tupn, *Tupp, *Tparam, *Tsfkrn1, *Tsfkrn2, *Ttytn, *Ttytn1, *Tupp2, *Tsfkrn, *Tek,
        *Tupn1, *Tupp1, *Ttytw, *Tupp3, *Tewoj, *Teus, *Tver, *Ttemp1, *Tsfkrn3, *Ttytn_r, *Ttytn_n,
        *Ttytn_k1, *Ttytn_r1, *Ttytn_n1, *Ttytn_k, *Ttytn2, *Tso, *Tek1, *Tuser;
    std::unique_ptr<store::Query> Qtytn1, Qtest;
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

} // namespace dunning
