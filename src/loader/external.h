#pragma once

#include "prompter.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace loader {

// The external accounting system as the office's ODBC set-up names it.
inline constexpr const char16_t *kDataSource = u"KW_RIVOVO02_ODBC";
inline constexpr const char16_t *kOdbcConnectionName = u"TSSV_ODBC";
inline constexpr const char16_t *kOdbcUser = u"simple";

// One open receivable, with the columns the load uses.
struct ReceivableRow {
    QString kind;                   // typ_dekretu_idn
    std::optional<double> entryId;  // dekret_id
    QString document;               // dok_idm
    QString entry;                  // dekret_idm
    double amount = 0;              // kwotdorozl
    QDate due;                      // data_zaplaty
    QDate documentDate;             // datdok
    QString account;                // konto_idm, empty when null
};

struct ContractorRow {
    double id = 0;                  // kontrahent_id
    double number = 0;              // identyfikator_num
    QString nip, name, city, post, postCode, street, house, flat;
};

// The ODBC connection to the external database and its two queries, sent as
// they stand. Texts come back as the driver decodes them.
class OdbcSource {
public:
    explicit OdbcSource(LoginPrompt &login, QString dataSource = QString::fromUtf16(kDataSource));
    ~OdbcSource();
    OdbcSource(const OdbcSource &) = delete;
    OdbcSource &operator=(const OdbcSource &) = delete;

    // Asks for the password and connects, once. Throws store::Error when the
    // log-in is cancelled or the connection refused.
    void open();
    bool isOpen() const;

    // Read every row; `tick` is called now and then while rows arrive.
    // Throw store::Error.
    std::vector<ReceivableRow> receivables(const std::function<void()> &tick = {});
    std::vector<ContractorRow> contractors(const std::function<void()> &tick = {});

    static const QString &receivablesSql();
    static const QString &contractorsSql();

    // A value for the ODBC connection string: braced, with "}" doubled, when
    // it holds a character that would otherwise end it or start another key.
    static QString connectionValue(const QString &value);

private:
    // Row by row through QODBC, where the rows cannot be read in blocks.
    std::vector<ReceivableRow> receivablesOneByOne(const std::function<void()> &tick);
    std::vector<ContractorRow> contractorsOneByOne(const std::function<void()> &tick);

    LoginPrompt &login_;
    QString dataSource_;
    QSqlDatabase db_;
};

} // namespace loader
