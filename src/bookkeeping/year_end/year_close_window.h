#pragma once

#include <QDate>
#include <QDialog>

#include <functional>

class QProgressBar;

namespace store { class Database; class Table; }

namespace bookkeeping {

// "Zamknięcie roku i bilans otwarcia": the progress of the year close.
class TFBilans : public QDialog {
    Q_OBJECT
public:
    explicit TFBilans(QWidget *parent = nullptr);
    QProgressBar *bar() const { return bar_; }

private:
    QProgressBar *bar_;
};

// The year close and the deletion of all documents as the clerk runs them:
// the questions, the progress, the one transaction, the message on failure.
class YearChange {
public:
    YearChange(store::Database &db, store::Table *ddkn, store::Table *dparam, TFBilans *progress);
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    // "Bilans otwarcia". True when the year was closed.
    bool closeYear();
    // "Usunięcie danych". True when the documents were deleted.
    bool deleteAllData();

private:
    bool enteredDocumentsAccepted();
    void refresh();
    store::Database &db_;
    store::Table *ddkn_, *dparam_;
    TFBilans *progress_;
};

} // namespace bookkeeping
