/*
 * Shows two chart tabs fed by RevenueSummary. The first is revenue per month of a chosen year
 * against the year before, optionally limited to one paragraph or account. The second is open
 * receivables and payments by age as on a chosen day. Each change of the filter row calls refresh,
 * which checks the inputs, runs both queries and hands ChartFigures to the two panels. On an error
 * it shows the message and returns false. The first show fills in the date and the book's year
 * before the first refresh.
 */
#include "bookkeeping/summary/summary_window.h"

#include "bookkeeping/summary/revenue_summary.h"

#include "common/summary_bands.h"
#include "common/windows/summary_chart.h"
#include "platform/text/dates.h"
#include "platform/widgets/datefield.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/prompt.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace bookkeeping {

using Kind = sheet::Column::Kind;
using By = RevenueSummary::By;

namespace {

// The buddy makes the "&" mnemonic in the label move focus to its field.
QLabel *labelFor(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

TFPodsumowanie::TFPodsumowanie(store::Database &db, QWidget *parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("TFPodsumowanie"));
    setWindowTitle(QStringLiteral("Podsumowanie"));
    auto *col = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    year_ = new QSpinBox(this);
    year_->setObjectName(QStringLiteral("Rok"));
    year_->setAccessibleName(QStringLiteral("Rok"));
    // The book's year from dparam is applied only if it falls inside this range.
    year_->setRange(1990, 2100);
    year_->setValue(QDate::currentDate().year());
    top->addWidget(labelFor(QStringLiteral("&Rok:"), year_, this));
    top->addWidget(year_);
    by_ = new QComboBox(this);
    by_->setObjectName(QStringLiteral("Wedlug"));
    by_->setAccessibleName(QStringLiteral("Według"));
    // The item order must match the values of By (All, Paragraph, Account), because the current
    // index is cast to By.
    by_->addItems({QStringLiteral("wszystkie wpłaty"), QStringLiteral("paragrafu"), QStringLiteral("konta")});
    top->addWidget(labelFor(QStringLiteral("&Według:"), by_, this));
    top->addWidget(by_);
    code_ = new QComboBox(this);
    code_->setObjectName(QStringLiteral("Pozycja"));
    code_->setAccessibleName(QStringLiteral("Paragraf lub konto"));
    code_->setMinimumContentsLength(24);
    top->addWidget(labelFor(QStringLiteral("&Pozycja:"), code_, this));
    top->addWidget(code_, 1);
    date_ = new widgets::DateField(this);
    date_->setObjectName(QStringLiteral("Data"));
    date_->lineEdit()->setAccessibleName(QStringLiteral("Stan na dzień"));
    date_->calendarButton()->setAccessibleName(QStringLiteral("Kalendarz"));
    top->addSpacing(12);
    top->addWidget(labelFor(QStringLiteral("&Stan na dzień:"), date_->lineEdit(), this));
    top->addWidget(date_);
    QPushButton *again = widgets::addButton(QStringLiteral("&Odśwież"), this, top);
    again->setObjectName(QStringLiteral("Odswiez"));
    col->addLayout(top);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    revenue_ = new common::ChartPanel(QStringLiteral("Wpływy w miesiącach"), tabs_);
    open_ = new common::ChartPanel(QStringLiteral("Należności i wpłaty nie rozliczone"), tabs_);
    tabs_->addTab(revenue_, QStringLiteral("Wpływy w &miesiącach"));
    tabs_->addTab(open_, QStringLiteral("&Nie rozliczone"));
    col->addWidget(tabs_, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    QPushButton *close = widgets::addButton(QStringLiteral("&Zamknij"), this, bottom);
    close->setObjectName(QStringLiteral("Zamknij"));
    col->addLayout(bottom);

    // The code list is rebuilt before refreshing, so refresh never reads a code of the previous
    // kind.
    connect(by_, &QComboBox::currentIndexChanged, this, [this] {
        fillCodes();
        refresh();
    });
    // activated fires only on the user's choice, so clearing and refilling the list in fillCodes
    // does not trigger a refresh.
    connect(code_, &QComboBox::activated, this, [this] { refresh(); });
    connect(date_->lineEdit(), &QLineEdit::returnPressed, this, [this] { refresh(); });
    connect(again, &QPushButton::clicked, this, [this] { refresh(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // At construction By::All is selected, so this only disables the code combo.
    fillCodes();
    resize(1100, 640);
}

void TFPodsumowanie::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // An empty date field marks the first show. Later shows keep the user's date and year and only
    // refresh.
    if (date_->text().trimmed().isEmpty()) {
        date_->setDate(QDate::currentDate());
        try {
            // The book's year to begin with.
            if (const int y = RevenueSummary(db_).bookYear(); y >= year_->minimum() && y <= year_->maximum())
                year_->setValue(y);
        } catch (const std::exception &e) {
            prompt::swallowed("TFPodsumowanie::showEvent", e);
        }
        fillCodes();
    }
    refresh();
}

void TFPodsumowanie::fillCodes()
{
    const By by = By(by_->currentIndex());
    code_->clear();
    // The code combo is disabled for all payments, where no code applies.
    code_->setEnabled(by != By::All);
    if (by == By::All)
        return;
    try {
        for (const auto &c : RevenueSummary(db_).codes(by))
            code_->addItem(QStringLiteral("%1 %2").arg(c.number).arg(c.name).trimmed(), c.number);
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

bool TFPodsumowanie::refresh()
{
    const QDate day = date_->date();
    // An unreadable date stops here, before any query runs.
    if (!day.isValid()) {
        widgets::showMessage(QStringLiteral("Podaj poprawną datę (\"Stan na dzień\")."));
        date_->lineEdit()->setFocus();
        return false;
    }
    const By by = By(by_->currentIndex());
    // An empty code list, or no selection, leaves nothing to filter by.
    if (by != By::All && code_->currentIndex() < 0) {
        widgets::showMessage(by == By::Paragraph ? QStringLiteral("Wybierz paragraf.") : QStringLiteral("Wybierz konto."));
        by_->setFocus();
        return false;
    }
    // The code comes from the item data, not from the displayed text.
    const qint64 code = by == By::All ? 0 : code_->currentData().toLongLong();
    const int year = year_->value();
    try {
        RevenueSummary summary(db_);
        const auto months = summary.byMonth(year, by, code);
        common::ChartFigures revenue;
        revenue.subtitle = by == By::All ? QStringLiteral("rok %1 wobec %2, wszystkie wpłaty").arg(year).arg(year - 1)
                                         : QStringLiteral("rok %1 wobec %2, %3 %4")
                                               .arg(year)
                                               .arg(year - 1)
                                               .arg(by == By::Paragraph ? QStringLiteral("paragraf")
                                                                        : QStringLiteral("konto"),
                                                    code_->currentText());
        const QString now = QString::number(year), before = QString::number(year - 1);
        // The previous year's bars come first, matching the column order of the table.
        revenue.bars = {{before, {}}, {now, {}}};
        revenue.barAxis = QStringLiteral("Kwota (zł)");
        revenue.categoryAxis = QStringLiteral("Miesiąc");
        revenue.columns = {QStringLiteral("Miesiąc"), QStringLiteral("Wpływy %1").arg(before),
                           QStringLiteral("Wpływy %1").arg(now), QStringLiteral("Zmiana")};
        revenue.kinds = {Kind::Text, Kind::Money, Kind::Money, Kind::Money};
        const QLocale polish(QLocale::Polish, QLocale::Poland);
        for (const auto &m : months) {
            // Month numbers are zero-padded for the chart axis, so 3 becomes "03".
            revenue.categories << QStringLiteral("%1").arg(m.month, 2, 10, QLatin1Char('0'));
            revenue.bars[0].values << m.previous.toDouble();
            revenue.bars[1].values << m.amount.toDouble();
            // The change column is the current amount minus the previous one: 150.00 against
            // 100.00 gives 50.00.
            revenue.rows << QVariantList{polish.standaloneMonthName(m.month), QVariant::fromValue(m.previous),
                                         QVariant::fromValue(m.amount), QVariant::fromValue(m.amount - m.previous)};
        }
        revenue_->setFigures(revenue);

        // If this query fails, the revenue panel has already been updated while the open panel
        // keeps its old figures.
        const auto bands = summary.openByAge(day);
        common::ChartFigures open;
        open.subtitle = QStringLiteral("stan na %1").arg(text::formatDate(day));
        open.categories = common::ageBandShortLabels();
        open.categoryAxis = QStringLiteral("Dni po terminie płatności (wpłaty: od daty dowodu)");
        open.bars = {{QStringLiteral("Należności"), {}}, {QStringLiteral("Wpłaty"), {}}};
        open.barAxis = QStringLiteral("Kwota do rozliczenia (zł)");
        open.columns = {QStringLiteral("Wiek (dni)"), QStringLiteral("Należności"), QStringLiteral("Kwota należności"),
                        QStringLiteral("Wpłaty"), QStringLiteral("Kwota wpłat")};
        open.kinds = {Kind::Text, Kind::Integer, Kind::Money, Kind::Integer, Kind::Money};
        const QStringList labels = common::ageBandLabels();
        // One table row and one pair of bars per age band, labelled in order from
        // common::ageBandLabels.
        for (int b = 0; b < bands.size(); ++b) {
            open.bars[0].values << bands[b].receivablesAmount.toDouble();
            open.bars[1].values << bands[b].paymentsAmount.toDouble();
            open.rows << QVariantList{labels[b], bands[b].receivables, QVariant::fromValue(bands[b].receivablesAmount),
                                      bands[b].payments, QVariant::fromValue(bands[b].paymentsAmount)};
        }
        open_->setFigures(open);
    } catch (const std::exception &e) {
        widgets::showError(e);
        return false;
    }
    return true;
}

} // namespace bookkeeping
