/*
 * Builds a throwaway book database for tests that talk to the store directly, without the
 * program's windows. The constructor upgrades an empty location into a database, opens a
 * connection on it and seeds parameters, dictionaries, accounts, symbols and contractors. The
 * helpers then run statements on that one connection. addDocument finds its own record number from
 * the table, so it can be called any number of times after construction. value and row read only
 * the first row of a result and ignore the rest.
 */
#pragma once

#include "platform/store/database.h"
#include "platform/store/query.h"
#include "tools/upgrade/upgrade.h"

#include "engines.h"

#include <QTemporaryDir>

#include <memory>

// A fresh book of 2026: every dictionary with its records 0 and 1, the symbol "FV"
// whose next number is 12, contractors 0 and 5, no documents. On the engine of
// the test run.
struct BookDb {
    // Declared before db, so it is built first and destroyed last: the connection opened on its
    // path is closed before the location goes away.
    testing::TestLocation dir;
    std::unique_ptr<store::Database> db;
    BookDb()
    {
        // Must run before the connection opens, since it creates the tables that every seeding
        // statement below writes to.
        tools::upgradeDatabase(dir.path(), false);
        db = std::make_unique<store::Database>(QStringLiteral("book"), dir.path());
        // The book year 2026 matches the dates addDocument writes. The record counter set here is
        // not used by addDocument, which takes MAX(id_ddkn) + 1 instead.
        sql("UPDATE dparam SET rok = 2026, id_ddkn = 1");
        // Upgrade made the records numbered 0.
        for (const char *t : {"detyp", "depar", "demiejsc", "dedzial", "deplac"})
            sql(QStringLiteral("INSERT INTO %1 (numer) VALUES (1)").arg(QLatin1String(t)));
        // Accounts 221 and 720 are the debit and credit accounts that addDocument writes into
        // every document.
        sql("INSERT INTO dekonto (numer, konto) VALUES (221, 'Należności'), (720, 'Przychody'), (133, 'Rachunek')");
        sql("INSERT INTO desymbol (symbol, opis, numer) VALUES ('FV', 'Faktura', 12), ('WB', 'Wyciąg', 1)");
        // Contractor number 5 is the one addDocument always writes into kkontrahent; number 0 is
        // the no-contractor record.
        sql("INSERT INTO ek (id_ek, numer, nazwa, miasto) VALUES (1, 0, 'Brak kontrahenta', ''),"
            " (2, 5, 'Łucja Śliwińska', 'Łódź')");
    }
    // Named parameters in the map are bound to the ":name" placeholders of the statement.
    void sql(const QString &statement, const QVariantMap &params = {}) { db->execute(statement, params); }
    void sql(const char *statement) { db->execute(QString::fromUtf8(statement)); }
    // A document as the window would have saved it; returns its record number.
    qint64 addDocument(const QString &symbol, qint64 number, const QString &kind, const QString &iden,
                       double amount, const QString &posted = {}, const QString &settled = {},
                       double toSettle = 0, qint64 year = 2026)
    {
        // COALESCE turns the NULL maximum of an empty table into 0, so the first document gets 1.
        // With documents 1 and 4 present, the next gets 5.
        const qint64 id = value("SELECT COALESCE(MAX(id_ddkn), 0) + 1 FROM ddkn").toLongLong();
        // Kind "N" puts the amount on the Wn side and 0 on the Ma side; any other kind does the
        // reverse. For example, kind "Z" with 50 stores dkwotawn 0 and dkwotama 50, and kwotawn
        // and kwotama copy the same pair. A null posted or settled string is stored as an empty
        // string.
        const bool receivable = kind == QLatin1String("N");
        sql(QStringLiteral("INSERT INTO ddkn (id_ddkn, dsymbol, dnumer, drok, diden, rodzaj, kwn, kma, ktyp, kparagraf,"
                           " kmiejscowosc, koddzial, kplacowka, kkontrahent, dkwotawn, dkwotama, kwotawn, kwotama,"
                           " zatwierdzony, storno, rozliczony, kwota, ddatadok, ddataplatnosci, ddatadow, dtresc)"
                           " VALUES (:id, :s, :n, :y, :i, :k, 221, 720, 0, 0, 0, 0, 0, 5, :wn, :ma, :wn, :ma, :z, '',"
                           " :r, :kw, '2026-03-02', '2026-03-16', '2026-03-02', 'Dzierżawa')"),
            {{QStringLiteral("id"), id}, {QStringLiteral("s"), symbol}, {QStringLiteral("n"), number},
             {QStringLiteral("y"), year}, {QStringLiteral("i"), iden}, {QStringLiteral("k"), kind},
             {QStringLiteral("wn"), receivable ? amount : 0.0}, {QStringLiteral("ma"), receivable ? 0.0 : amount},
             {QStringLiteral("z"), posted.isNull() ? QStringLiteral("") : posted},
             {QStringLiteral("r"), settled.isNull() ? QStringLiteral("") : settled}, {QStringLiteral("kw"), toSettle}});
        return id;
    }
    // Returns the first column of the first row, or an invalid QVariant when the result has no
    // rows.
    QVariant value(const QString &statement)
    {
        store::Query q(*db);
        q.setSql(statement);
        q.open();
        return q.isEmpty() ? QVariant() : q.valueAt(0, 0);
    }
    QVariant value(const char *statement) { return value(QString::fromUtf8(statement)); }
    // One row's columns joined by "|", as a test compares them.
    QString row(const QString &statement)
    {
        store::Query q(*db);
        q.setSql(statement);
        q.open();
        // "(none)" tells a missing row apart from a row whose values are all empty.
        if (q.isEmpty())
            return QStringLiteral("(none)");
        QStringList parts;
        // Columns come in select-list order. A NULL converts to empty text, so a row of three
        // NULLs reads as "||".
        for (int c = 0; c < q.columnNames().size(); ++c)
            parts << q.valueAt(0, c).toString();
        return parts.join(QLatin1Char('|'));
    }
};
