#pragma once

#include "platform/store/database.h"
#include "platform/store/table.h"

#include <QObject>

#include <memory>
#include <optional>

namespace loader {

// The connection of this program to the shared database.
inline constexpr const char16_t *kConnectionName = u"RIVOVO_SIM";

// The loader's options: the first record of "viopt".
struct Options {
    QString receivables;  // Fnaleznosci: "T" load receivables
    QString contractors;  // Fkontrahenci: "T" load contractors
    QString wn1;          // first debit-account prefix
    std::optional<qint64> wn1Pos; // where the contractor number begins (1-based)
    QString wn2;
    std::optional<qint64> wn2Pos;
    QString coding;       // PL: "0" to "5"

    bool operator==(const Options &) const = default;
};

// The data module: the connection and the views of the tables the load uses.
class TDM : public QObject {
    Q_OBJECT
public:
    // Opens the database of `directory` and every table; throws store::Error.
    explicit TDM(const QString &directory, QObject *parent = nullptr);
    ~TDM() override;
    // The database of the alias "KW_RIVOVO".
    static std::unique_ptr<TDM> openAlias();

    store::Database &database() { return *db_; }
    store::Table &param() { return *param_; }
    // Filtered, as in the registers, to receivables of account 222.
    store::Table &sfkrn() { return *sfkrn_; }
    store::Table &ek() { return *ek_; }
    store::Table &sfkzk() { return *sfkzk_; }
    store::Table &viopt() { return *viopt_; }

    Options options();
    // Writes the options into the first record when they differ from it.
    void storeOptions(const Options &options);

private:
    std::unique_ptr<store::Database> db_;
    std::unique_ptr<store::Table> param_, sfkrn_, ek_, sfkzk_, viopt_;
};

} // namespace loader
