#pragma once

#include <QObject>

#include <memory>

namespace bookkeeping {

class TDM;
class TFMenu;
class TFRozrachunki;
class TFBilans;
class YearChange;
class TFRdow;
class TFRkonto;
class TFRrozdow;
class TFRroz;
class TFRpotw;
class TFSzukaj;
class TFWyciag;
class TFPodsumowanie;

// The commands of the main window beyond the documents themselves: the
// settlement, the year close and the deletion of the documents, the reports,
// the document print and the document search. Made once at start, a child of
// the main window, whose hooks it fills.
class BookCommands : public QObject {
    Q_OBJECT
public:
    BookCommands(TFMenu *menu, TDM *dm);
    ~BookCommands() override;

    TFRozrachunki *settlement() const { return settlement_; }
    TFBilans *yearCloseProgress() const { return progress_; }
    TFRdow *documentsReport() const { return documents_; }
    TFRkonto *accountReport() const { return account_; }
    TFRrozdow *contractorTotals() const { return totals_; }
    TFRroz *unsettledReport() const { return unsettled_; }
    TFRpotw *balanceConfirmation() const { return confirmation_; }
    TFSzukaj *search() const { return search_; }
    TFPodsumowanie *summary() const { return summary_; }

    void printDocument(); // "Drukuj"
    void importStatement(); // "Import wyciągu bankowego"
    // The statement window while it is open, else nullptr.
    TFWyciag *statementWindow() const { return statement_; }

private:
    bool pick(const QString &column, QVariant *value);
    TFMenu *menu_;
    TDM *dm_;
    TFRozrachunki *settlement_;
    TFBilans *progress_;
    std::unique_ptr<YearChange> years_;
    TFRdow *documents_;
    TFRkonto *account_;
    TFRrozdow *totals_;
    TFRroz *unsettled_;
    TFRpotw *confirmation_;
    TFSzukaj *search_;
    TFPodsumowanie *summary_;
    TFWyciag *statement_ = nullptr;
};

} // namespace bookkeeping
