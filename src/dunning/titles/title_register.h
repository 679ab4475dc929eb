#pragma once

#include "platform/widgets/number_search.h"

#include "dunning/frame/option_windows.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QLineEdit;

namespace widgets { class DBGrid; }

namespace dunning {

class TFctype_add;
class TFEfakt;

// "Tytuły wykonawcze": the titles, their sorting and the commands on them.
class TFBtytul : public QDialog {
    Q_OBJECT
public:
    explicit TFBtytul(QWidget *parent = nullptr);

    void addTitle();        // "Dodaj"
    void change();          // "Zmień"
    void remove();          // "Usuń"
    void cancelOrRestore(); // "Anuluj"
    void search();          // "Szukaj"
    void details();         // "Szczegóły"
    void help();            // "Pomoc"
    void setSortOrder(int item);
    int sortOrder() const;
    widgets::DBGrid *grid() const { return grid_; }

    // The printouts, set by the windows that build them; a button whose
    // function is not set is shown disabled.
    std::function<void()> print, printRegister;
    void updateButtons();

protected:
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;

private:
    widgets::DBGrid *grid_;
    QButtonGroup *sort_;
    QList<std::pair<QPushButton *, std::function<void()> TFBtytul::*>> hooks_;
};

// "Szukaj": a title by its number.
class TFfind_tyt : public widgets::NumberSearch {
    Q_OBJECT
public:
    explicit TFfind_tyt(QWidget *parent = nullptr);
};

// "Tytuł wykonawczy - szczegóły": the current title, read only.
class TFItytn : public QDialog {
    Q_OBJECT
public:
    explicit TFItytn(QWidget *parent = nullptr);
};

// "Tytuły wykonawcze - opis".
class TFHtytul : public TFHopis {
    Q_OBJECT
public:
    explicit TFHtytul(QWidget *parent = nullptr, const QString &objectName = QStringLiteral("TFHtytul"));
    static const QStringList kLines;
};

// A title for a contractor chosen in the contractors register: its kind, for
// TYT-1 its receivable, then the editor; stored only when the editor ends
// with "OK".
void AddTitle();
// The register, positioned on the title with this Id_tytn when one is given.
void showTitleRegister(qint64 idTytn = 0);

// The title windows of the program, created once at start-up, and the main
// window's actions that reach them.
void createTitleWindows(QWidget *parent);
void registerTitleActions();


} // namespace dunning
