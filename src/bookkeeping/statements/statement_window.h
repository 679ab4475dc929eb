#pragma once

#include "bookkeeping/statements/payment_import.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace bookkeeping {

// "Wyciąg bankowy": the credit lines of an imported statement with the
// contractor and receivable proposed for each and why; the clerk may pick
// another contractor or receivable or skip a line, and "Zaksięguj" makes the
// payment documents.
class TFWyciag : public QDialog {
    Q_OBJECT
public:
    TFWyciag(store::Database &db, QWidget *parent = nullptr);

    // Asks for the file and shows its lines; false when nothing was read.
    bool openFile();
    // Reads `fileName`; tells the clerk and returns false when refused.
    bool load(const QString &fileName);

    // Chooses a contractor for the current line: returns his "Numer", or -1.
    std::function<qint64()> pickContractor;
    // Opens the program's settings, where the payment document is set up.
    std::function<void()> openSettings;

    QTableWidget *grid() const { return grid_; }
    QLabel *summary() const { return summary_; }
    PaymentImport &import() { return import_; }

    void chooseContractor();
    void chooseReceivable();
    void toggleSkip();
    void book(); // "Zaksięguj"
    // Checks the payment document's settings as they are now and shows what
    // is missing above the lines; the clerk's choices stay as they are.
    void checkSettings();
    QLabel *settingsWarning() const { return settingsWarning_; }

private:
    void fill();
    void fillRow(int row);
    int currentLine() const;
    store::Database &db_;
    PaymentImport import_;
    QString fileName_;
    QLabel *summary_;
    QLabel *settingsWarning_;
    QPushButton *settings_;
    QComboBox *coding_;
    QTableWidget *grid_;
    QPushButton *book_;
};

// "Należności kontrahenta": the open receivables of one contractor to choose from.
class TFWybierzNaleznosc : public QDialog {
    Q_OBJECT
public:
    TFWybierzNaleznosc(const QList<PaymentImport::OpenReceivable> &open, QWidget *parent = nullptr);
    qint64 chosen() const;
    QListWidget *list() const { return list_; }

private:
    QList<PaymentImport::OpenReceivable> open_;
    QListWidget *list_;
};

} // namespace bookkeeping
