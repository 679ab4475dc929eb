/*
 * Lists the reminders that DunningRound::readyForTitle reports as ready for a title and lets the
 * clerk jump from a row to that reminder. The constructor builds the grid and buttons. showEvent
 * calls reload on every showing, so the rows are read again from the database each time the dialog
 * opens. goToReminder passes the current row's "Id_upn" to the openReminder callback and then
 * reloads. Each row holds its display text and also the raw values under widgets::RawValueRole,
 * which the export writes.
 */
#include "dunning/round/ready_for_title.h"

#include "platform/text/dates.h"
#include "platform/text/format.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/grid_export.h"
#include "platform/widgets/prompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace dunning {

namespace {
// The role under which a row keeps its reminder's "Id_upn" in column 0. It is separate from
// RawValueRole because column 0 already uses that role for the reminder's number.
const int kIdRole = Qt::UserRole + 1;
}

TFGupom::TFGupom(store::Database &db, QWidget *parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("TFGupom"));
    setWindowTitle(QStringLiteral("Gotowe do tytułu"));
    auto *col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Upomnienia doręczone co najmniej %1 dni temu, których należności są "
                                             "nadal nie rozliczone i nie są w tytule:")
                                  .arg(kDaysAfterDelivery),
                              this));
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("list"));
    list_->setRootIsDecorated(false);
    list_->setAlternatingRowColors(true);
    list_->setHeaderLabels({QStringLiteral("Numer"), QStringLiteral("Data"), QStringLiteral("Data doręczenia"),
                            QStringLiteral("Kontrahent"), QStringLiteral("Kwota"), QStringLiteral("Pozycje")});
    list_->setColumnWidth(3, 300);
    using K = sheet::Column::Kind;
    // One kind per header label above and in the same order. Adding or moving a column means
    // changing both lists.
    widgets::setSheetKinds(list_, {K::Integer, K::Date, K::Date, K::Text, K::Money, K::Integer});
    col->addWidget(list_, 1);
    // Activating a row does the same as the "Przejdź do upomnienia" button.
    connect(list_, &QTreeWidget::itemActivated, this, [this] { goToReminder(); });
    auto *row = new QHBoxLayout;
    connect(widgets::addButton(QStringLiteral("Przejdź do upomnienia"), this, row), &QPushButton::clicked, this,
            &TFGupom::goToReminder);
    connect(widgets::addButton(QStringLiteral("Odśwież"), this, row), &QPushButton::clicked, this, &TFGupom::reload);
    widgets::addExportButton(list_, QStringLiteral("Gotowe do tytułu"), this, row);
    row->addStretch();
    connect(widgets::addButton(QStringLiteral("Zamknij"), this, row), &QPushButton::clicked, this, &QDialog::accept);
    col->addLayout(row);
    resize(800, 500);
}

void TFGupom::showEvent(QShowEvent *e)
{
    // The reload runs before the base class shows the dialog, so the first paint already has
    // current rows.
    reload();
    QDialog::showEvent(e);
}

void TFGupom::reload()
{
    // Cleared first, so a failing query leaves an empty list rather than the rows of an earlier
    // reload.
    list_->clear();
    try {
        const QString mask = QStringLiteral("###,###,##0.00");
        // "Today" is taken at each reload, so a dialog left open picks up the new day on
        // "Odśwież".
        for (const ReadyReminder &r : DunningRound(db_).readyForTitle(QDate::currentDate(), kDaysAfterDelivery)) {
            auto *item = new QTreeWidgetItem(
                list_, {QString::number(r.numer), text::formatDate(r.date), text::formatDate(r.delivered),
                        QStringLiteral("%1 %2").arg(r.contractor).arg(r.name.trimmed()),
                        text::formatNumber(r.amount.toDouble(), mask), QString::number(r.positions)});
            item->setData(0, kIdRole, r.idUpn);
            item->setData(0, widgets::RawValueRole, qint64(r.numer));
            item->setData(1, widgets::RawValueRole, r.date);
            item->setData(2, widgets::RawValueRole, r.delivered);
            // fromValue keeps the Currency type for the export instead of the formatted text.
            item->setData(4, widgets::RawValueRole, QVariant::fromValue(r.amount));
            item->setData(5, widgets::RawValueRole, qint64(r.positions));
            item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        }
        // Making the first row current lets the button act without a click on a row.
        if (list_->topLevelItemCount() > 0)
            list_->setCurrentItem(list_->topLevelItem(0));
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

void TFGupom::goToReminder()
{
    QTreeWidgetItem *item = list_->currentItem();
    // After reload this happens only when the list is empty.
    if (!item) {
        widgets::showMessage(QStringLiteral("Brak upomnień gotowych do tytułu."));
        return;
    }
    // Without a callback nothing opens, but the list is still reloaded.
    if (openReminder)
        openReminder(item->data(0, kIdRole).toLongLong());
    reload(); // a title made meanwhile takes its reminder off the list
}

} // namespace dunning
