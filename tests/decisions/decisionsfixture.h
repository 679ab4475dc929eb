/*
 * Test fixture that sets up an upgraded database in a temporary folder and sets a few parameter
 * values. It adds two contractors, then lets tests insert decisions and read single values back by
 * SQL.
 */
#pragma once

#include "platform/store/database.h"
#include "platform/store/query.h"
#include "tools/upgrade/upgrade.h"

#include <QDate>
#include <QTemporaryDir>

#include <memory>

// A fresh database with two contractors and an empty decisions register.
struct DecisionsDb {
    // Declared before db, so the folder is created first. Because members are destroyed in reverse
    // order, the folder is removed only after the database object is gone.
    QTemporaryDir dir;
    std::unique_ptr<store::Database> db;
    DecisionsDb()
    {
        // Runs the upgrade on the empty folder first, so the tables updated below exist before the
        // connection opens.
        tools::upgradeDatabase(dir.path(), false);
        db = std::make_unique<store::Database>(QStringLiteral("decisions"), dir.path());
        db->execute(QStringLiteral("UPDATE rparam SET id_red = 10, id_ren = 100, datacykliczna = '2007-01-01'"));
        db->execute(QStringLiteral("UPDATE param SET id_sfkrn = 500"));
        // Contractor id 1 has number 5, the one addDecision uses; id 2, number 6, is a second
        // contractor with no decisions.
        db->execute(QStringLiteral(
            "INSERT INTO ek (id_ek, numer, symbol, nazwa, nazwa2, adres, miasto, miasto_kod, nip) VALUES "
            "(1, 5, 'ŚLIW', 'Łucja Śliwińska', 'Usługi', 'Żytnia 7', 'Łódź', '90-100', '725-000-00-01'),"
            "(2, 6, 'INNY', 'Inny', '', 'Polna 1', 'Łask', '98-100', '')"));
    }
    // A decision of contractor 5 as stored after the editor's OK.
    void addDecision(qint64 id, const QString &numer, const QString &typ, double kwota, double cyclic = 0,
                     const QString &approved = QString(), const QString &bezterminowa = QStringLiteral("T"),
                     const QDate &until = QDate(), const QString &anulowane = QStringLiteral("N"),
                     qint64 ordinal = 1, double prepayment = 0)
    {
        // The contractor fields and the issue, receipt and payment dates are fixed. An invalid
        // until becomes NULL, and a null approved is stored as an empty string, so zatwierdzone is
        // never NULL.
        db->execute(QStringLiteral(
                        "INSERT INTO red (id_red, id_ek, ek_numer, ek_symbol, ek_nazwa, ek_nazwa2, ek_adres, ek_miasto_kod,"
                        " ek_miasto, typ, droga, kwota, datawystawienia, dataodbioru, dataplatnosci, bezterminowa,"
                        " datawaznosci, numerplatnosci, kwotacykliczna, przedplata, zatwierdzone, anulowane, uwagi, numer)"
                        " VALUES (:id, 1, 5, 'ŚLIW', 'Łucja Śliwińska', 'Usługi', 'Żytnia 7', '90-100', 'Łódź', :typ,"
                        " 'DP 1234L', :kwota, '2006-03-01', '2006-03-03', '2006-03-31', :bt, :until, :ord, :cyc, :pre,"
                        " :z, :an, 'pas drogowy', :numer)"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("typ"), typ}, {QStringLiteral("kwota"), kwota},
                     {QStringLiteral("bt"), bezterminowa},
                     {QStringLiteral("until"), until.isValid() ? QVariant(until.toString(Qt::ISODate)) : QVariant()},
                     {QStringLiteral("ord"), ordinal}, {QStringLiteral("cyc"), cyclic},
                     {QStringLiteral("pre"), prepayment}, {QStringLiteral("z"), approved.isNull() ? QStringLiteral("") : approved},
                     {QStringLiteral("an"), anulowane}, {QStringLiteral("numer"), numer}});
    }
    // Returns the first column of the first row as a number, meant for a COUNT query.
    qint64 count(const QString &sql)
    {
        store::Query q(*db);
        q.setSql(sql);
        q.open();
        return q.valueAt(0, 0).toLongLong();
    }
    QVariant value(const QString &sql)
    {
        store::Query q(*db);
        q.setSql(sql);
        q.open();
        // No row gives a null QVariant, so a test can tell a missing row from a stored value.
        return q.isEmpty() ? QVariant() : q.valueAt(0, 0);
    }
};
