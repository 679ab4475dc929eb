#pragma once

#include "platform/report/page.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace dunning {

// Which pages go to the printer, in order.
QList<int> titleOddPages(bool page5, bool withCopy);
QList<int> titleEvenPages(bool page6, bool withCopy);
// "Strony" of the range: 0 every page, 1 odd only, 2 even only.
QList<int> titleRangePages(int pagesChoice, bool page5, bool page6, bool withCopy);

// The page of the title current in the register, laid out.
report::Document currentTitlePage(int page);

// "Drukowanie tytułu wykonawczego". Made once; its settings last for the run.
class TFTprint : public QDialog {
    Q_OBJECT
public:
    explicit TFTprint(QWidget *parent = nullptr);

    void previewPage(int page);
    // False when the printer refused.
    bool printPage(int page);
    void printOdd();
    void printEven();
    void printRange(); // "Drukuj" of "Drukowanie wg zakresu"

private:
    bool printPages(const QList<int> &pages, int kind);
    QCheckBox *oddPage5_, *evenPage6_, *withCopy_;
    QLineEdit *from_, *to_;
    QButtonGroup *pages_;
    QCheckBox *rangePage5_, *rangePage6_, *rangeCopy_;
};


// Plugs "Drukuj" of the title register into the window.
void registerTitlePrinting(QWidget *parent);

} // namespace dunning
