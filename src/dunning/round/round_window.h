#pragma once

#include "dunning/round/dunning_round.h"

#include <QAbstractItemModel>
#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace store {
class Database;
}

namespace widgets {
class DateField;
}

namespace report {
struct Document;
}

namespace dunning {

// The debtors of a round and their entries, each with a tick: a debtor is
// ticked while any of its entries is.
class RoundModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { Who, DueDate, Amount, Interest, Cost, Reminders, ColumnCount };
    explicit RoundModel(QObject *parent = nullptr);

    void setDebtors(QList<RoundDebtor> debtors, text::Currency cost);
    void setCost(text::Currency cost);
    // The cost once per debtor, or once per reminder.
    void setCostOnce(bool once);
    const QList<RoundDebtor> &debtors() const { return debtors_; }
    // The ticked debtors with their ticked entries.
    QList<RoundDebtor> ticked() const;
    // "Razem: ..." over the ticked entries.
    QString totalLine() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    void ticksChanged();

private:
    QList<RoundDebtor> debtors_;
    text::Currency cost_;
    bool once_ = true;
};

// "Upomnienia dla wszystkich": the criteria of the round, the debtors that
// qualify ("Pokaż"), their reminders made at once ("Utwórz") and printed in
// one job with the dispatch list ("Drukuj", "Podgląd").
class TFRupom : public QDialog {
    Q_OBJECT
public:
    TFRupom(store::Database &db, QWidget *parent = nullptr);

    // The rates the interest is computed with.
    std::function<const common::Rates &()> rates;
    // Opens "Gotowe do tytułu".
    std::function<void()> openReady;
    // Called after reminders were made, so that open registers read again.
    std::function<void()> created;

    bool show_();   // "Pokaż"
    bool create();  // "Utwórz"
    bool print();   // "Drukuj"
    bool preview(); // "Podgląd"

    RoundModel *model() const { return model_; }
    QTreeView *list() const { return list_; }
    QLabel *totalLabel() const { return total_; }
    const QList<qint64> &roundReminders() const { return made_; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    std::optional<RoundCriteria> criteria(); // from the fields; says what is wrong
    std::optional<text::Currency> cost();
    void loadCriteria();
    bool readyToPrint();
    // Lays the round out and hands it to `send`; marks it sent when that says it printed.
    bool printRound(const std::function<bool(const report::Document &)> &send);
    void setBusy(bool busy);

    store::Database &db_;
    // The reminders of an earlier round, chosen by its date, to print again.
    bool choosePastRound();
    QLineEdit *overdue_, *minimum_, *recent_, *excluded_, *cost_, *description_;
    QCheckBox *costOnce_;
    widgets::DateField *date_;
    QTreeView *list_;
    RoundModel *model_;
    QLabel *total_;
    QProgressBar *progress_;
    QList<QPushButton *> buttons_;
    RoundCriteria shown_; // the criteria the list was made with
    QList<qint64> made_;  // the reminders of the last "Utwórz", or of the round chosen to print again
    QDate madeOn_;        // their date
};

} // namespace dunning
