/*
 * Runs a bank statement import with no window. The file is loaded through PaymentImport, and the
 * lines it will book automatically are counted and summed. Only those lines are booked, and a
 * summary in Polish goes to the Prompter. A store::Error from loading, summing or booking becomes
 * an error message and exit status 1; otherwise the status is 0. The command-line entry declares
 * both table catalogs and opens the database first, then hands over to the unattended routine.
 */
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
        // `automatic` counts the lines book(true) is meant to write. `left` counts the unblocked
        // lines the clerk still has to see: skipped, unmatched, or matched only by a weaker rule.
        int automatic = 0, left = 0;
        qint64 sum = 0;
        for (const PaymentLine &l : std::as_const(import.lines())) {
            if (l.bookable() && l.automatic()) {
                ++automatic;
                // The sum is kept in whole units so that it adds up exactly. On overflow the
                // function throws before book() runs, so nothing is written.
                if (__builtin_add_overflow(sum, l.line.amount.units(), &sum))
                    throw store::Error(QString::fromUtf8("Suma wpłat wyciągu przekracza zakres kwot. Nic nie zapisano."));
            } else if (l.blocked.isEmpty()) {
                ++left;
            }
        }
        // The total covers every line in lines(), blocked ones included, so it can exceed booked
        // plus left.
        const int total = int(import.lines().size());
        // The sum and counts above were taken before booking. `booked` is what book(true) reports
        // it actually wrote.
        const int booked = import.book(true);
        const QLocale polish(QLocale::Polish, QLocale::Poland);
        QStringList heads;
        bool noClosing = false;
        for (const common::BankStatement &st : import.statements()) {
            heads << QString::fromUtf8("Wyciąg nr %1 z dnia %2").arg(st.number, text::formatDate(st.date, polish));
            // One statement without a closing balance is enough to add the note once.
            noClosing = noClosing || !st.closingBalance;
        }
        // The bank's texts go in last, so that a "%1" in them stays text.
        QString message = QString::fromUtf8(": wpłat %1, zaksięgowano %2 na kwotę %3, pozostawiono do przejrzenia "
                                            "w oknie \"Wyciąg bankowy\": %4.")
                              .arg(total)
                              .arg(booked)
                              .arg(text::formatNumber(text::Currency::fromUnits(sum).toDouble(),
                                                      QStringLiteral("###,###,##0.00"), polish))
                              .arg(left);
        message.prepend(heads.join(QStringLiteral(", ")));
        if (import.bookedBefore() > 0)
            message += QString::fromUtf8(" Zaksięgowanych wcześniej: %1.").arg(import.bookedBefore());
        if (import.duplicates() > 0)
            message += QString::fromUtf8(" Pominięto wpłaty już zaksięgowane lub powtórzone w pliku: %1.")
                           .arg(import.duplicates());
        if (import.notBookable() > 0)
            message += QString::fromUtf8(" Nie zaksięgowano storn i wpłat w innej walucie: %1.").arg(import.notBookable());
        if (noClosing)
            message += QString::fromUtf8(" Plik nie ma salda końcowego (raport wpłat).");
        out.information(message, {});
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
        // Both catalogs must be declared before the Database is opened on them. A failure here
        // returns 1 before any file is read.
        common::declareTables(store::Catalog::instance());
        declareTables(store::Catalog::instance());
        db = std::make_unique<store::Database>(QStringLiteral("dochody-wyciag"),
                                               store::Alias::directory(QStringLiteral("KW_RIVOVO")));
    } catch (const store::Error &e) {
        out.error(e.message(), {});
        return 1;
    }
    // The Database lives in the unique_ptr until this call returns.
    return importStatementUnattended(*db, fileName, out);
}

} // namespace bookkeeping
