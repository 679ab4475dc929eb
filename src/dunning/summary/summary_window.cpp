/*
 * Shows the dialog with a date field, a contractor line and three chart tabs, filled from
 * ReceivableSummary. Showing the dialog, pressing Enter in the date field, the refresh button and
 * both contractor buttons all end in refresh. refresh reads the date and the contractor_ /
 * contractorName_ pair that pickContractor and allContractors set. It then runs the age, debtors
 * and month queries in that order, handing each result to its panel as ChartFigures. A bad date or
 * a thrown exception stops it with a message and false.
 */
#include "dunning/summary/summary_window.h"

#include "dunning/summary/receivable_summary.h"

#include "common/summary_bands.h"
#include "common/windows/summary_chart.h"
#include "platform/text/dates.h"
#include "platform/widgets/datefield.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/prompt.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace dunning {

using Kind = sheet::Column::Kind;

TFPodsumowanie::TFPodsumowanie(store::Database &db, QWidget *parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("TFPodsumowanie"));
    setWindowTitle(QStringLiteral("Podsumowanie"));
    auto *col = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *dateLabel = new QLabel(QStringLiteral("&Stan na dzień:"), this);
    date_ = new widgets::DateField(this);
    date_->setObjectName(QStringLiteral("Data"));
    date_->lineEdit()->setAccessibleName(QStringLiteral("Stan na dzień"));
    date_->calendarButton()->setAccessibleName(QStringLiteral("Kalendarz"));
    // Lets the & shortcut in the label move focus into the date's line edit.
    dateLabel->setBuddy(date_->lineEdit());
    top->addWidget(dateLabel);
    top->addWidget(date_);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Kontrahent:"), this));
    who_ = new QLabel(this);
    who_->setObjectName(QStringLiteral("Kontrahent"));
    QFont bold = who_->font();
    bold.setBold(true);
    who_->setFont(bold);
    top->addWidget(who_, 1);
    QPushButton *pick = widgets::addButton(QStringLiteral("Wy&bierz kontrahenta"), this, top);
    pick->setObjectName(QStringLiteral("Wybierz"));
    QPushButton *all = widgets::addButton(QStringLiteral("Wszyscy &kontrahenci"), this, top);
    all->setObjectName(QStringLiteral("Wszyscy"));
    QPushButton *again = widgets::addButton(QStringLiteral("&Odśwież"), this, top);
    again->setObjectName(QStringLiteral("Odswiez"));
    col->addLayout(top);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    age_ = new common::ChartPanel(QStringLiteral("Należności według wieku"), tabs_);
    debtors_ = new common::ChartPanel(QStringLiteral("Najwięksi dłużnicy"), tabs_);
    months_ = new common::ChartPanel(QStringLiteral("Upomnienia i tytuły w miesiącach"), tabs_);
    tabs_->addTab(age_, QStringLiteral("&Wiek należności"));
    tabs_->addTab(debtors_, QStringLiteral("Najwięks&i dłużnicy"));
    tabs_->addTab(months_, QStringLiteral("&Upomnienia i tytuły"));
    col->addWidget(tabs_, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    QPushButton *close = widgets::addButton(QStringLiteral("&Zamknij"), this, bottom);
    close->setObjectName(QStringLiteral("Zamknij"));
    col->addLayout(bottom);

    // Enter in the date field re-reads the figures without pressing the refresh button.
    connect(date_->lineEdit(), &QLineEdit::returnPressed, this, [this] { refresh(); });
    connect(pick, &QPushButton::clicked, this, [this] { pickContractor(); });
    connect(all, &QPushButton::clicked, this, [this] { allContractors(); });
    connect(again, &QPushButton::clicked, this, [this] { refresh(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(1100, 640);
}

void TFPodsumowanie::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only an empty field is set to today. A date already typed, or left from an earlier showing,
    // is kept.
    if (date_->text().trimmed().isEmpty())
        date_->setDate(QDate::currentDate());
    // Every showing re-reads the figures, so reopening the dialog reflects new data.
    refresh();
}

void TFPodsumowanie::pickContractor()
{
    // Without a chooseContractor callback set, the button does nothing.
    if (!chooseContractor)
        return;
    const auto chosen = chooseContractor();
    // Closing the chooser without a choice keeps the current contractor and skips the refresh.
    if (!chosen)
        return;
    contractor_ = chosen->first;
    contractorName_ = chosen->second;
    refresh();
}

void TFPodsumowanie::allContractors()
{
    contractor_.reset();
    contractorName_.clear();
    refresh();
}

bool TFPodsumowanie::refresh()
{
    const QDate day = date_->date();
    // The panels keep the figures they had; nothing is queried.
    if (!day.isValid()) {
        widgets::showMessage(QStringLiteral("Podaj poprawną datę (\"Stan na dzień\")."));
        date_->lineEdit()->setFocus();
        return false;
    }
    // For contractor 15 this reads "<name> (nr 15)". With no contractor it reads "wszyscy". The
    // same text goes into every chart subtitle.
    const QString whose = contractor_ ? QStringLiteral("%1 (nr %2)").arg(contractorName_).arg(*contractor_)
                                      : QStringLiteral("wszyscy");
    who_->setText(whose);
    const QString subtitle = QStringLiteral("stan na %1, kontrahent: %2").arg(text::formatDate(day), whose);
    try {
        ReceivableSummary summary(db_);

        const auto bands = summary.byAge(day, contractor_);
        common::ChartFigures age;
        age.subtitle = subtitle;
        age.categories = common::ageBandShortLabels();
        age.categoryAxis = QStringLiteral("Dni po terminie płatności");
        age.bars = {{QStringLiteral("Kwota"), {}}};
        age.barAxis = QStringLiteral("Kwota (zł)");
        age.line = common::ChartFigures::Series{QStringLiteral("Liczba zapisów"), {}};
        age.lineAxis = QStringLiteral("Liczba zapisów");
        age.columns = {QStringLiteral("Wiek (dni po terminie)"), QStringLiteral("Liczba"), QStringLiteral("Kwota")};
        age.kinds = {Kind::Text, Kind::Integer, Kind::Money};
        // One bar value, one line value and one table row per band, in band order. The band index
        // b also picks its label.
        for (int b = 0; b < bands.size(); ++b) {
            age.bars[0].values << bands[b].amount.toDouble();
            age.line->values << double(bands[b].count);
            age.rows << QVariantList{common::ageBandLabels()[b], bands[b].count, QVariant::fromValue(bands[b].amount)};
        }
        age_->setFigures(age);

        const auto largest = summary.largestDebtors(10, contractor_);
        common::ChartFigures debtors;
        debtors.subtitle = subtitle;
        debtors.horizontal = true;
        debtors.bars = {{QStringLiteral("Kwota"), {}}};
        debtors.barAxis = QStringLiteral("Kwota (zł)");
        debtors.columns = {QStringLiteral("Kontrahent"), QStringLiteral("Numer"), QStringLiteral("Liczba"),
                           QStringLiteral("Kwota")};
        debtors.kinds = {Kind::Text, Kind::Integer, Kind::Integer, Kind::Money};
        // Marks column 1, the contractor number, in the debtors table.
        debtors.identifiers = {1};
        // The largest at the top: a horizontal chart draws its first category
        // lowest. The place in front keeps two debtors of one name apart.
        for (int i = int(largest.size()) - 1; i >= 0; --i) {
            const auto &d = largest[i];
            debtors.categories << QStringLiteral("%1. %2").arg(i + 1).arg(
                d.name.isEmpty() ? QStringLiteral("nr %1").arg(d.contractor) : d.name);
            debtors.bars[0].values << d.amount.toDouble();
        }
        // The table keeps the query order, largest first, unlike the reversed chart categories.
        for (const auto &d : largest)
            debtors.rows << QVariantList{d.name.isEmpty() ? QStringLiteral("(brak w ewidencji)") : d.name,
                                         d.contractor, d.count, QVariant::fromValue(d.amount)};
        debtors_->setFigures(debtors);

        const auto perMonth = summary.byMonth(day, contractor_);
        common::ChartFigures months;
        months.subtitle = subtitle;
        months.bars = {{QStringLiteral("Upomnienia"), {}}, {QStringLiteral("Tytuły wykonawcze"), {}}};
        months.barAxis = QStringLiteral("Liczba");
        // The month bars show counts, so they are marked as whole numbers.
        months.wholeBars = true;
        months.categoryAxis = QStringLiteral("Miesiąc");
        months.columns = {QStringLiteral("Miesiąc"), QStringLiteral("Upomnienia"), QStringLiteral("Kwota upomnień"),
                          QStringLiteral("Tytuły"), QStringLiteral("Kwota tytułów")};
        months.kinds = {Kind::Text, Kind::Integer, Kind::Money, Kind::Integer, Kind::Money};
        for (const auto &m : perMonth) {
            const QString label = common::monthLabel(m.month);
            // Short "MM.yy" labels go on the chart axis, while the table rows use monthLabel.
            months.categories << m.month.toString(QStringLiteral("MM.yy"));
            months.bars[0].values << double(m.reminders);
            months.bars[1].values << double(m.titles);
            months.rows << QVariantList{label, m.reminders, QVariant::fromValue(m.remindersAmount), m.titles,
                                        QVariant::fromValue(m.titlesAmount)};
        }
        months_->setFigures(months);
    } catch (const std::exception &e) {
        widgets::showError(e);
        return false;
    }
    return true;
}

} // namespace dunning
