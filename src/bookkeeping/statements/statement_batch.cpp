#include "bookkeeping/statements/statement_batch.h"

#include "bookkeeping/statements/payment_import.h"
#include "bookkeeping/tables.h"
#include "common/tables.h"
#include "platform/store/schema.h"
#include "platform/text/dates.h"
#include "platform/text/format.h"

#include <QLocale>

#include <memory>

namespace bookkeeping {

int importStatementUnattended(store::Database &db, const QString &fileName, prompt::Prompter &out)
{
    try {
        PaymentImport import(db);
        import.load(fileName);
        int automatic = 0;
        text::Currency sum;
        for (const PaymentLine &l : std::as_const(import.lines()))
            if (l.bookable() && l.automatic()) {
                ++automatic;
                sum += l.line.amount;
            }
        const int total = int(import.lines().size());
        const int booked = import.book(true);
        const QLocale polish(QLocale::Polish, QLocale::Poland);
        QStringList heads;
        for (const common::BankStatement &st : import.statements())
            heads << QString::fromUtf8("Wyciąg nr %1 z dnia %2")
                         .arg(st.number, text::formatDate(st.date, polish));
        out.information(QString::fromUtf8("%1: wpłat %2, zaksięgowano %3 na kwotę %4, pozostawiono do przejrzenia "
                                          "w oknie \"Wyciąg bankowy\": %5.")
                            .arg(heads.join(QStringLiteral(", ")))
                            .arg(total)
                            .arg(booked)
                            .arg(text::formatNumber(sum.toDouble(), QStringLiteral("###,###,##0.00"), polish))
                            .arg(total - automatic)
                            + (import.bookedBefore() > 0
                                   ? QString::fromUtf8(" Zaksięgowanych wcześniej: %1.").arg(import.bookedBefore())
                                   : QString()),
                        {});
        return 0;
    } catch (const store::Error &e) {
        out.error(e.message(), {});
        return 1;
    }
}

int importStatementFromCommandLine(const QString &fileName)
{
    prompt::StderrPrompter out;
    std::unique_ptr<store::Database> db;
    try {
        common::declareTables(store::Catalog::instance());
        declareTables(store::Catalog::instance());
        db = std::make_unique<store::Database>(QStringLiteral("dochody-wyciag"),
                                               store::Alias::directory(QStringLiteral("KW_RIVOVO")));
    } catch (const store::Error &e) {
        out.error(e.message(), {});
        return 1;
    }
    return importStatementUnattended(*db, fileName, out);
}

} // namespace bookkeeping
