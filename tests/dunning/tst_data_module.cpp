/*
 * Checks that the data module's record filters give the same rows whether the store applies them
 * as SQL or the filter callback decides row by row. initTestCase fills one database and builds a
 * single TDM on it for all tests. Each test sets the inputs the filters read, such as
 * param.opcje4, the summary print flag, the current Tek row or the chosen tax office. It then
 * refreshes the views and compares their sorted ids with those of a fresh table limited only by
 * the matching callback.
 */
#include "dunning/frame/data_module.h"

#include "platform/store/database.h"
#include "platform/store/table.h"
#include "tools/upgrade/upgrade.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using dunning::TDM;

namespace {

// Every way an entry can meet the filters: both sides and an unknown one,
// the contractor, another one and none, the account kept by hand, another
// and none, the hidden payments' account, and an entry with a reminder.
const char *const kEntries =
    "INSERT INTO sfkrn (id_fkrn, nalzap, id_kop, kwndat_1, kmadat_1, ident_) VALUES "
    "(1, 78, 5, 222, 0, 'A'), (2, 78, 5, 221, 0, 'B'), (3, 78, 5, NULL, NULL, 'C'),"
    "(4, 78, 6, 222, 0, 'D'), (5, 78, NULL, 222, 0, 'E'), (6, 90, 5, 0, 203, 'F'),"
    "(7, 90, 5, 0, 0, 'G'), (8, 90, 5, 0, NULL, 'H'), (9, 90, 6, 0, 0, 'I'),"
    "(10, NULL, 5, 222, 0, 'J'), (11, 77, 5, 222, 0, 'K'), (12, 78, 5, 222, 203, 'L'),"
    "(13, 90, 5, 222, 203, 'M')";

} // namespace

// Five record filters of the data module are written twice: as SQL that the
// store runs on big views and as the callback of the text. Both must give the
// same rows, whatever the options.
class TestDataModule : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Shared by every test: built in initTestCase after the data is in, destroyed in
    // cleanupTestCase.
    std::unique_ptr<TDM> dm_;

    // Ids of the records of `table` in the view as the data module filters it.
    static QList<qint64> ids(store::Table &view, const QString &key)
    {
        QList<qint64> out;
        for (view.first(); !view.eof(); view.next())
            out << view.integer(key);
        // Sorting compares the sets of ids regardless of each view's row order.
        std::sort(out.begin(), out.end());
        return out;
    }

    // The same table with only the callback deciding.
    QList<qint64> byCallback(const QString &table, const QString &key,
                             const std::function<bool(const store::RowRef &)> &filter,
                             const QString &expression = QString())
    {
        // A new table on the module's connection, limited only by the optional expression and the
        // callback.
        store::Table view(dm_->DSP(), table);
        if (!expression.isEmpty())
            view.setFilterExpression(expression);
        view.setRecordFilter(filter);
        view.setFiltered(true);
        view.open();
        return ids(view, key);
    }

    void setOpcje4(const QString &value)
    {
        dm_->DSP().execute(QStringLiteral("UPDATE param SET opcje4 = :o"), {{QStringLiteral("o"), value}});
        // Tparam is refreshed and put on its first row so it carries the new opcje4 before any
        // view is refreshed.
        dm_->Tparam->refresh();
        dm_->Tparam->first();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        tools::upgradeDatabase(dir_.path());
        {
            store::Database db(QStringLiteral("setup"), dir_.path());
            db.execute(QString::fromLatin1(kEntries));
            // The opcje values are 'U', '' and a lowercase 'u'; contractorFilter expects only the
            // first to pass.
            db.execute(QStringLiteral("INSERT INTO ek (id_ek, numer, nazwa, opcje) VALUES "
                                      "(1, 5, 'Pięć', 'U'), (2, 6, 'Sześć', ''), (3, 7, 'Siedem', 'u')"));
            db.execute(QStringLiteral("INSERT INTO upp (id_upp, id_upn, faktura) VALUES (1, 1, 'A'), (2, 1, 'c')"));
            db.execute(QStringLiteral("INSERT INTO tytn (id_tytn, us, anulowane) VALUES "
                                      "(1, 1, 0), (2, 2, 0), (3, 1, 1), (4, NULL, 0)"));
        }
        // Set before the TDM is built and removed only after it is destroyed.
        qputenv("KW_RIVOVO", dir_.path().toLocal8Bit());
        dm_ = std::make_unique<TDM>();
    }

    void cleanupTestCase()
    {
        dm_.reset();
        qunsetenv("KW_RIVOVO");
    }

    void entryFilters_data()
    {
        QTest::addColumn<QString>("opcje4");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<int>("contractor");
        QTest::newRow("all accounts") << "0" << false << 5;
        QTest::newRow("accounts filtered") << "1" << false << 5;
        QTest::newRow("summary print") << "0" << true << 5;
        QTest::newRow("summary print, accounts filtered") << "1" << true << 6;
    }

    void entryFilters()
    {
        QFETCH(QString, opcje4);
        QFETCH(bool, summary);
        QFETCH(int, contractor);
        setOpcje4(opcje4);
        // A global flag outside the TDM, cleared at the end of this test.
        dunning::flags().summaryPrintRunning = summary;
        TDM &dm = *dm_;
        // The current Tek row is one of the filters' inputs; the case fails if no contractor has
        // that number.
        QVERIFY(dm.Tek->locate(QStringLiteral("Numer"), contractor));
        const QString key = QStringLiteral("Id_FKRN");
        // Refreshed after every input is set, so each view's SQL sees the new values.
        for (store::Table *t : {dm.Tsfkrn1, dm.Tsfkrn2, dm.Tsfkrn})
            t->refresh();
        QCOMPARE(ids(*dm.Tsfkrn1, key),
                 byCallback(QStringLiteral("sfkrn"), key, [&dm](const store::RowRef &r) { return dm.Tsfkrn1FilterRecord(r); }));
        QCOMPARE(ids(*dm.Tsfkrn2, key),
                 byCallback(QStringLiteral("sfkrn"), key, [&dm](const store::RowRef &r) { return dm.Tsfkrn2FilterRecord(r); }));
        QCOMPARE(ids(*dm.Tsfkrn, key),
                 byCallback(QStringLiteral("sfkrn"), key, [&dm](const store::RowRef &r) { return dm.TsfkrnFilterRecord(r); }));
        // Not empty by accident: each view keeps some entries and drops others.
        QVERIFY(!ids(*dm.Tsfkrn, key).isEmpty());
        // Thirteen entries were inserted, so fewer means at least one was dropped.
        QVERIFY(ids(*dm.Tsfkrn, key).size() < 13);
        dunning::flags().summaryPrintRunning = false;
    }

    void contractorFilter()
    {
        TDM &dm = *dm_;
        dm.Tek->setFiltered(true);
        dm.Tek->refresh();
        const QString key = QStringLiteral("Id_EK");
        // Only contractor 1 passes; contractor 3's lowercase 'u' does not count.
        QCOMPARE(ids(*dm.Tek, key), QList<qint64>{1});
        QCOMPARE(ids(*dm.Tek, key),
                 byCallback(QStringLiteral("ek"), key, [&dm](const store::RowRef &r) { return dm.TekFilterRecord(r); }));
        // Filtering is switched off again for whatever uses Tek next.
        dm.Tek->setFiltered(false);
        dm.Tek->refresh();
    }

    void titleFilter_data()
    {
        QTest::addColumn<bool>("onlyChosen");
        QTest::addColumn<qint64>("office");
        QTest::newRow("every office") << false << qint64(0);
        QTest::newRow("office 1") << true << qint64(1);
        // No title has us = 3, so both sides must be empty.
        QTest::newRow("office 3, none") << true << qint64(3);
    }

    void titleFilter()
    {
        QFETCH(bool, onlyChosen);
        QFETCH(qint64, office);
        TDM &dm = *dm_;
        dm.onlyChosenTaxOffice = onlyChosen;
        dm.chosenTaxOffice = office;
        dm.Ttytn->setFiltered(true);
        dm.Ttytn->refresh();
        const QString key = QStringLiteral("Id_tytn");
        // The callback table gets Ttytn's own filter expression, so only the callback differs from
        // the SQL filter.
        QCOMPARE(ids(*dm.Ttytn, key),
                 byCallback(QStringLiteral("tytn"), key, [&dm](const store::RowRef &r) { return dm.TtytnFilterRecord(r); },
                            dm.Ttytn->filterExpression()));
        // chosenTaxOffice keeps the last row's value; only the switch and the filter are reset.
        dm.onlyChosenTaxOffice = false;
        dm.Ttytn->setFiltered(false);
    }
};

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_data_module.moc"
