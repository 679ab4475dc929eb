#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>
#include <utility>

class QBoxLayout;
class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace store { class Table; }

namespace dunning {

// What the reminder and title registers share: the sort group over the
// register's indexes, the row of commands on the current record, deletion
// with the question for the last number drawn, cancelling and restoring, and
// the print buttons that other windows plug in. A register supplies its
// texts and the rules that store each step.
class RegisterWindow : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString deleteQuestion;  // "Usunąć rekord ?"
        QString numberQuestion;  // asked only for the last number drawn
        QString cancelQuestion;  // for a record in force
        QString restoreQuestion; // for a cancelled one
        QString idField;         // the record's own number, as the rules know it
    };
    struct Sorting {
        QStringList items;   // captions of the radio buttons
        QStringList indexes; // index of the register's view for each
        int rows = 1;        // the buttons fill the group top to bottom
    };

    void remove();          // "Usuń"
    void cancelOrRestore(); // "Anuluj"
    void search();          // "Szukaj"
    void details();         // "Szczegóły"
    void setSortOrder(int item);
    int sortOrder() const;
    // A print button is enabled only while its function is set.
    void updateButtons();

protected:
    RegisterWindow(store::Table *table, Texts texts, QWidget *parent);

    // The group "Sortowanie"; the first item is chosen.
    QGroupBox *sortGroup(const Sorting &sorting);
    // "Dodaj", "Zmień", "Usuń", "Anuluj", "Szukaj", "Szczegóły".
    void addCommandButtons(QBoxLayout *layout);
    // A button that runs `function` when it is set; any failure is shown.
    // With `wire` false the button only follows whether it is set.
    QPushButton *addHook(const QString &caption, std::function<void()> &function, QBoxLayout *layout,
                         bool wire = true);
    void addHook(QPushButton *button, std::function<void()> &function, bool wire = true);

    virtual void add() = 0;
    virtual void change() = 0;
    virtual QDialog *searchDialog() const = 0;
    virtual QDialog *detailsDialog() const = 0;
    virtual bool isLastDrawn(qint64 id) = 0;
    virtual void removeStored(qint64 id, bool decreaseNumber) = 0;
    virtual void storeCancelled(store::Table &t, bool cancelled) = 0;
    // Whatever a failed step left half edited goes back to browsing.
    virtual void backToBrowse();

    void showEvent(QShowEvent *e) override;

    store::Table *table_;

private:
    Texts texts_;
    QStringList sortIndexes_;
    QButtonGroup *sort_ = nullptr;
    QList<std::pair<QPushButton *, std::function<void()> *>> hooks_;
};

} // namespace dunning
