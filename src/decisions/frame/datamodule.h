#pragma once

#include "platform/store/table.h"

#include <QObject>
#include <memory>

namespace decisions {

// The data module of decyzje: the connection "DECYZJE" and the views the
// windows work on.
class TDM : public QObject {
    Q_OBJECT
public:
    // Opens the connection and the views. Throws store::Error when the
    // database or a table cannot be opened.
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    store::Database &DSP() { return *db_; }
    void disconnectDatabase();

    store::Table *Tred;    // decisions tab, in the order chosen by "Sortowanie"
    store::Table *Tren;    // receivables tab: all receivables of all decisions
    store::Table *Tek;     // contractors: the register and the editor's contractor
    store::Table *Tparam;  // shared counters and "CheckAuth"
    store::Table *Trparam; // this program's parameters ("Parametry")
    store::Table *Trver;   // data version
    store::Table *Tuser;   // log-in
    store::Table *Teus;    // tax offices
    store::Table *Tewoj;   // voivodeships

private:
    store::Table *view(const QString &table);
    std::unique_ptr<store::Database> db_;
};

} // namespace decisions
