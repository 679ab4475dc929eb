#pragma once

#include "platform/widgets/number_search.h"

#include "dunning/frame/option_windows.h"
#include "dunning/registers/register_window.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QLineEdit;

namespace widgets { class DBGrid; }

namespace dunning {

class TFctype_add;
class TFEfakt;

// "Tytuły wykonawcze": the titles, their sorting and the commands on them.
class TFBtytul : public RegisterWindow {
    Q_OBJECT
public:
    explicit TFBtytul(QWidget *parent = nullptr);

    void addTitle();        // "Dodaj"
    void change() override; // "Zmień"
    void help();            // "Pomoc"
    widgets::DBGrid *grid() const { return grid_; }

    // The printouts, set by the windows that build them; a button whose
    // function is not set is shown disabled.
    std::function<void()> print, printRegister;

protected:
    void add() override { addTitle(); }
    QDialog *searchDialog() const override;
    QDialog *detailsDialog() const override;
    bool isLastDrawn(qint64 id) override;
    void removeStored(qint64 id, bool decreaseNumber) override;
    void storeCancelled(store::Table &t, bool cancelled) override;
    void backToBrowse() override;
    bool event(QEvent *e) override;

private:
    widgets::DBGrid *grid_;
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
