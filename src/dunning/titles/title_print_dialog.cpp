/*
 * Lays out pages of the execution title current in the data module's title table, and provides the
 * dialog that previews them and prints single pages, odd or even sets and number ranges. The
 * page-list helpers turn checkbox settings into an ordered list of page numbers, repeated when a
 * copy is wanted. printPages sends each page as its own direct print job and stops at the first
 * refusal. The title kind is read from the current record before printing. The range printer walks
 * the table by "05_numer" and then moves back to the title that was current. registerTitlePrinting
 * creates the dialog and hooks it to the register window's print button.
 */
#include "title_print_dialog.h"
#include "dunning/frame/windows.h"

#include "title_form_pages.h"
#include "title_register.h"

#include "dunning/frame/data_module.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dunning {


QList<int> titleOddPages(bool page5, bool withCopy)
{
    QList<int> once{1, 3};
    if (page5)
        once << 5;
    // With a copy the whole sequence repeats rather than each page doubling: 1,3,5 becomes
    // 1,3,5,1,3,5, so the first set finishes before the copy starts.
    return withCopy ? once + once : once;
}

QList<int> titleEvenPages(bool page6, bool withCopy)
{
    QList<int> once{2, 4};
    if (page6)
        once << 6;
    return withCopy ? once + once : once;
}

// Any pagesChoice other than 0 or 1, including -1 from an empty button group, falls to even pages.
// Example: choice 0 with page5 off and page6 on gives 1,2,3,4,6.
QList<int> titleRangePages(int pagesChoice, bool page5, bool page6, bool withCopy)
{
    QList<int> once;
    if (pagesChoice == 0) {
        once = {1, 2, 3, 4};
        if (page5)
            once << 5;
        if (page6)
            once << 6;
    } else if (pagesChoice == 1) {
        once = titleOddPages(page5, false);
    } else {
        once = titleEvenPages(page6, false);
    }
    return withCopy ? once + once : once;
}

namespace {

// "Typ" "1" prints on the one-receivable pages, anything else on the four-row ones.
int currentKind() { return DM->Ttytn->text(QStringLiteral("Typ")) == QLatin1String("1") ? 1 : 2; }

// Each call builds a one-page document from whatever record is current in Ttytn at that moment.
// Section N values are used only when that table is open and non-empty; otherwise null is passed.
report::Document pageOf(int kind, int page)
{
    report::Document doc;
    doc.title = QStringLiteral("Tytuł wykonawczy %1 - strona %2")
                    .arg(DM->Ttytn->text(QStringLiteral("05_numerS")))
                    .arg(page);
    store::Table *n = DM->Ttytn_n;
    const bool hasN = n->isOpen() && !n->isEmpty();
    doc.pages << titleFormSheet(kind, page, titleFormValues(*DM->Ttytn, hasN ? n : nullptr));
    return doc;
}

} // namespace

report::Document currentTitlePage(int page) { return pageOf(currentKind(), page); }

TFTprint::TFTprint(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFTprint"));
    setWindowTitle(QStringLiteral("Drukowanie tytułu wykonawczego"));
    auto *col = new QVBoxLayout(this);
    col->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog frame
    auto pageButtons = [this](const QString &title, const QString &prefix, auto action) {
        auto *g = new QGroupBox(title, this);
        auto *grid = new QGridLayout(g);
        for (int page = 1; page <= 6; ++page) {
            auto *b = new QPushButton(QStringLiteral("Strona %1").arg(page), g);
            b->setObjectName(prefix + QString::number(page));
            // Auto-default is off so that Enter stays bound to "Koniec", the default button.
            b->setAutoDefault(false);
            // Each button captures its own page and the action by value, so each of the twelve
            // buttons previews or prints its own page. Exceptions are shown here instead of
            // escaping the slot.
            connect(b, &QPushButton::clicked, this, [this, action, page] {
                try {
                    action(this, page);
                } catch (const std::exception &e) {
                    widgets::showError(e);
                }
            });
            // Three buttons per row: page 4 lands at row 1, column 0.
            grid->addWidget(b, (page - 1) / 3, (page - 1) % 3);
        }
        return g;
    };
    auto *top = new QHBoxLayout;
    top->addWidget(pageButtons(QStringLiteral("Podgląd wybranego tytułu"), QStringLiteral("preview"),
                               [](TFTprint *w, int page) { w->previewPage(page); }));
    top->addWidget(pageButtons(QStringLiteral("Drukuj wybrany tytuł"), QStringLiteral("print"),
                               [](TFTprint *w, int page) { w->printPage(page); }));
    col->addLayout(top);

    auto *sides = new QGroupBox(this);
    auto *sgrid = new QGridLayout(sides);
    auto *odd = new QPushButton(QStringLiteral("(1,3,5) Drukuj strony nieparzyste"), sides);
    auto *even = new QPushButton(QStringLiteral("(2,4,6) Drukuj strony parzyste"), sides);
    oddPage5_ = new QCheckBox(QStringLiteral("Drukuj stronę 5"), sides);
    evenPage6_ = new QCheckBox(QStringLiteral("Drukuj stronę 6"), sides);
    withCopy_ = new QCheckBox(QStringLiteral("Drukuj z kopią"), sides);
    sgrid->addWidget(odd, 0, 0);
    sgrid->addWidget(oddPage5_, 0, 1);
    sgrid->addWidget(even, 1, 0);
    sgrid->addWidget(evenPage6_, 1, 1);
    sgrid->addWidget(withCopy_, 2, 1);
    col->addWidget(sides);

    auto *range = new QGroupBox(QStringLiteral("Drukowanie wg zakresu"), this);
    auto *rgrid = new QGridLayout(range);
    from_ = new QLineEdit(range);
    to_ = new QLineEdit(range);
    from_->setObjectName(QStringLiteral("OdNumeru"));
    to_->setObjectName(QStringLiteral("DoNumeru"));
    rgrid->addWidget(new QLabel(QStringLiteral("Od numeru"), range), 0, 0);
    rgrid->addWidget(from_, 0, 1);
    rgrid->addWidget(new QLabel(QStringLiteral("Do numeru"), range), 1, 0);
    rgrid->addWidget(to_, 1, 1);
    auto *strony = new QGroupBox(QStringLiteral("Strony"), range);
    auto *scol = new QVBoxLayout(strony);
    pages_ = new QButtonGroup(this);
    const char *const choices[] = {"Wszystkie strony każdego tytułu", "Tylko nieparzyste", "Tylko parzyste"};
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(choices[i]), strony);
        pages_->addButton(r, i);
        scol->addWidget(r);
    }
    // "Wszystkie strony" is preselected, so checkedId() starts at 0.
    pages_->button(0)->setChecked(true);
    rgrid->addWidget(strony, 0, 2, 3, 1);
    rangePage5_ = new QCheckBox(QStringLiteral("Drukuj stronę 5"), range);
    rangePage6_ = new QCheckBox(QStringLiteral("Drukuj stronę 6"), range);
    rangeCopy_ = new QCheckBox(QStringLiteral("Drukuj z kopią"), range);
    rgrid->addWidget(rangePage5_, 0, 3);
    rgrid->addWidget(rangePage6_, 1, 3);
    rgrid->addWidget(rangeCopy_, 2, 3);
    auto *print = new QPushButton(QStringLiteral("Drukuj"), range);
    print->setAutoDefault(false);
    rgrid->addWidget(print, 2, 1);
    col->addWidget(range);

    auto *end = new QPushButton(QStringLiteral("Koniec"), this);
    end->setDefault(true);
    auto *foot = new QHBoxLayout;
    foot->addStretch();
    foot->addWidget(end);
    col->addLayout(foot);

    for (QPushButton *b : {odd, even})
        b->setAutoDefault(false);
    // Wraps a member-function pointer in the same catch-and-show pattern the page buttons use.
    auto guarded = [this](void (TFTprint::*fn)()) {
        return [this, fn] {
            try {
                (this->*fn)();
            } catch (const std::exception &e) {
                widgets::showError(e);
            }
        };
    };
    connect(odd, &QPushButton::clicked, this, guarded(&TFTprint::printOdd));
    connect(even, &QPushButton::clicked, this, guarded(&TFTprint::printEven));
    // printRange is connected without the guard; it catches exceptions from its table walk itself.
    connect(print, &QPushButton::clicked, this, [this] { printRange(); });
    connect(end, &QPushButton::clicked, this, &QDialog::accept);
}

void TFTprint::previewPage(int page)
{
    report::PreviewDialog dlg(currentTitlePage(page), this);
    dlg.setWindowTitle(QStringLiteral("Drukowanie tytułu wykonawczego"));
    widgets::execDialog(&dlg);
}

bool TFTprint::printPage(int page)
{
    return report::printReport(currentTitlePage(page), report::PrintMode::Direct, this);
}

// The kind is passed in so that a whole range prints with one kind. A refusal ends the loop, and
// the remaining pages are not sent.
bool TFTprint::printPages(const QList<int> &pages, int kind)
{
    for (int page : pages)
        if (!report::printReport(pageOf(kind, page), report::PrintMode::Direct, this))
            return false;
    return true;
}

// The result of printPages is dropped; a refused page simply ends the batch.
void TFTprint::printOdd() { printPages(titleOddPages(oddPage5_->isChecked(), withCopy_->isChecked()), currentKind()); }

void TFTprint::printEven()
{
    printPages(titleEvenPages(evenPage6_->isChecked(), withCopy_->isChecked()), currentKind());
}

void TFTprint::printRange()
{
    // The title current when "Drukuj" is pressed chooses the pages for the whole range.
    const int kind = currentKind();
    if (from_->text().trimmed().isEmpty() || to_->text().trimmed().isEmpty()) {
        widgets::showMessage(QStringLiteral("Brak zakresu..."));
        return;
    }
    bool okFrom = false, okTo = false;
    const qint64 from = from_->text().trimmed().toLongLong(&okFrom);
    const qint64 to = to_->text().trimmed().toLongLong(&okTo);
    // A reversed range such as "10" to "5" is rejected. Equal bounds print at most the one title
    // with that number.
    if (!okFrom || !okTo || from > to) {
        widgets::showMessage(QStringLiteral("Błąd zakresu..."));
        return;
    }
    const QList<int> pages =
        titleRangePages(pages_->checkedId(), rangePage5_->isChecked(), rangePage6_->isChecked(), rangeCopy_->isChecked());
    store::Table *t = DM->Ttytn;
    const qint64 current = t->integer(QStringLiteral("Id_tytn"));
    try {
        // When locate returns false, nothing is printed and no message is shown.
        if (t->locate(QStringLiteral("05_numer"), from)) {
            // Each step prints the record now current, because pageOf reads Ttytn itself. The walk
            // ends at the first record whose number exceeds `to`, so later in-range records are
            // not visited.
            for (; !t->eof(); t->next()) {
                if (t->integer(QStringLiteral("05_numer")) > to)
                    break;
                if (!printPages(pages, kind))
                    break;
            }
        }
    } catch (const std::exception &) {
        widgets::showMessage(QStringLiteral("Błąd zakresu..."));
    }
    // The title that was current is located by id after every outcome, and a failure to find it is
    // ignored.
    try {
        t->locate(QStringLiteral("Id_tytn"), current);
    } catch (const std::exception &) {
    }
}

void registerTitlePrinting(QWidget *parent)
{
    // Assigning the unique_ptr destroys any dialog from an earlier call, taking its settings with
    // it.
    windows().FTprint = std::make_unique<TFTprint>(parent);
    if (windows().FBtytul) {
        // The callback looks up FTprint when it is clicked, not when it is assigned.
        windows().FBtytul->print = [] { widgets::execDialog(windows().FTprint.get()); };
        windows().FBtytul->updateButtons();
    }
}


} // namespace dunning
