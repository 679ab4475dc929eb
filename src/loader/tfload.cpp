/*
 * Builds the loading window, a fixed-size dialog showing the option record, two progress bars and
 * the Start and Koniec buttons. The window is itself the LoadObserver: a Loader started from it
 * moves the bars, and keepPainting lets Qt repaint while the load runs on the GUI thread.
 * showOptions fills the widgets and remembers the options, and editedOptions overlays the widgets'
 * values onto that copy. busy_ blocks a second start, closing and rejecting while a load runs.
 */
#include "tfload.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace loader {

namespace {

// Builds a sunken frame holding a column of centred labels. With boldFirst, the first line is bold
// and 1.6 times the usual point size.
QFrame *panel(const QStringList &lines, bool boldFirst)
{
    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    auto *layout = new QVBoxLayout(frame);
    layout->setSpacing(2);
    for (int i = 0; i < lines.size(); ++i) {
        auto *label = new QLabel(lines[i]);
        label->setAlignment(Qt::AlignCenter);
        if (i == 0 && boldFirst) {
            QFont f = label->font();
            f.setBold(true);
            f.setPointSizeF(f.pointSizeF() * 1.6);
            label->setFont(f);
        }
        layout->addWidget(label);
    }
    return frame;
}

QLineEdit *positionEdit(const QString &name)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    // The validator limits typing to 0..9999 but allows an empty field, which reads back as no
    // position.
    e->setValidator(new QIntValidator(0, 9999, e));
    e->setMaximumWidth(70);
    return e;
}

std::optional<qint64> position(const QLineEdit *e)
{
    bool ok = false;
    // Empty or non-numeric text fails toLongLong and gives nullopt, so a cleared field clears the
    // option.
    const qint64 v = e->text().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

QString position(const std::optional<qint64> &v) { return v ? QString::number(*v) : QString(); }

// Captions of the codings, in the order of the option's values "0" to "5".
const char16_t *const kCodings[] = {u"bez zmian", u"mazovia", u"latin 2", u"standard 1", u"standard 2", u"standard 3"};

} // namespace

TFLoad::TFLoad(TDM &dm, Prompter &prompter, LoginPrompt &login, QWidget *parent, QString dataSource)
    : QDialog(parent), dm_(dm), prompter_(prompter), login_(login), dataSource_(std::move(dataSource))
{
    setObjectName(QStringLiteral("FLoad"));
    setWindowTitle(QStringLiteral("Ładowanie bazy - Ordax"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    auto *title = panel({QStringLiteral("Ordax"), QStringLiteral("RIVLO"), QStringLiteral("Build 41111")}, true);
    auto *notice = panel({QStringLiteral("UWAGA:"), QStringLiteral("Sterownik ODBC MS SQL"),
                          QStringLiteral("KW_RIVOVO02_ODBC")},
                         false);
    auto *description = new QLabel(QStringLiteral("Ten program wykasuje listę zapisów nie rozliczonych i kontrahentów oraz zaimportuje te dane \n"
                                                  "do systemu Ordax z sytemu Simple SSV.\n"
                                                  "Ładowane są należności oraz ewidencja kontrahentów."));
    auto *top = new QGridLayout;
    top->addWidget(title, 0, 0);
    top->addWidget(description, 0, 1);
    top->addWidget(notice, 0, 2);
    top->setColumnStretch(1, 1);

    // Progress with the flags.
    receivablesBar_ = new QProgressBar;
    receivablesBar_->setObjectName(QStringLiteral("receivablesBar"));
    contractorsBar_ = new QProgressBar;
    contractorsBar_->setObjectName(QStringLiteral("contractorsBar"));
    receivables_ = new QCheckBox;
    receivables_->setObjectName(QStringLiteral("receivablesCheck"));
    receivables_->setToolTip(QStringLiteral("Ładować należności"));
    contractors_ = new QCheckBox;
    contractors_->setObjectName(QStringLiteral("contractorsCheck"));
    contractors_->setToolTip(QStringLiteral("Ładować ewidencję kontrahentów"));
    auto *progress = new QGridLayout;
    progress->addWidget(new QLabel(QStringLiteral("Należności")), 0, 0);
    progress->addWidget(receivablesBar_, 0, 1);
    progress->addWidget(receivables_, 0, 2);
    progress->addWidget(new QLabel(QStringLiteral("Ewidencja kontrahentów")), 1, 0);
    progress->addWidget(contractorsBar_, 1, 1);
    progress->addWidget(contractors_, 1, 2);
    progress->setColumnStretch(1, 1);

    // Accounts.
    auto *accounts = new QGroupBox(QStringLiteral("Konta"));
    auto *accountsGrid = new QGridLayout(accounts);
    accountsGrid->addWidget(new QLabel(QStringLiteral("WN")), 0, 0);
    accountsGrid->addWidget(new QLabel(QStringLiteral("Poz.kontrah.")), 0, 1);
    wn1_ = new QLineEdit;
    wn1_->setObjectName(QStringLiteral("wn1Edit"));
    wn2_ = new QLineEdit;
    wn2_->setObjectName(QStringLiteral("wn2Edit"));
    for (QLineEdit *e : {wn1_, wn2_})
        e->setMaxLength(50);
    wn1Pos_ = positionEdit(QStringLiteral("wn1PosEdit"));
    wn2Pos_ = positionEdit(QStringLiteral("wn2PosEdit"));
    accountsGrid->addWidget(wn1_, 1, 0);
    accountsGrid->addWidget(wn1Pos_, 1, 1);
    accountsGrid->addWidget(wn2_, 2, 0);
    accountsGrid->addWidget(wn2Pos_, 2, 1);
    accountsGrid->setRowStretch(3, 1);

    // Coding of Polish letters, in two columns.
    auto *codingBox = new QGroupBox(QStringLiteral("Polskie znaki w bazach SSV"));
    auto *codingGrid = new QGridLayout(codingBox);
    coding_ = new QButtonGroup(this);
    // Button ids equal the option value, so button 3 stands for "3". Rows are i % 3 and columns i
    // / 3, so 0..2 fill the first column and 3..5 the second.
    for (int i = 0; i < 6; ++i) {
        auto *b = new QRadioButton(QString::fromUtf16(kCodings[i]));
        b->setObjectName(QStringLiteral("coding%1").arg(i));
        coding_->addButton(b, i);
        codingGrid->addWidget(b, i % 3, i / 3);
    }
    auto *options = new QHBoxLayout;
    options->addWidget(accounts, 1);
    options->addWidget(codingBox, 1);

    start_ = new QPushButton(QStringLiteral("Start"));
    start_->setObjectName(QStringLiteral("startButton"));
    // Koniec is the default button and Start never becomes one, so Enter closes the window rather
    // than starting a load.
    start_->setAutoDefault(false);
    close_ = new QPushButton(QStringLiteral("Koniec"));
    close_->setObjectName(QStringLiteral("closeButton"));
    close_->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(start_);
    buttons->addWidget(close_);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addLayout(progress);
    layout->addLayout(options);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(start_, &QPushButton::clicked, this, &TFLoad::start);
    connect(close_, &QPushButton::clicked, this, &TFLoad::reject);

    showOptions(dm_.options());
}

void TFLoad::showOptions(const Options &o)
{
    // The shown options are kept so that editedOptions can tell which flags the user changed and
    // can carry over fields that have no widget.
    shown_ = o;
    receivables_->setChecked(o.receivables == QLatin1String("T"));
    contractors_->setChecked(o.contractors == QLatin1String("T"));
    wn1_->setText(o.wn1);
    wn1Pos_->setText(position(o.wn1Pos));
    wn2_->setText(o.wn2);
    wn2Pos_->setText(position(o.wn2Pos));
    bool ok = false;
    const int choice = o.coding.toInt(&ok);
    if (ok && coding_->button(choice)) {
        coding_->button(choice)->setChecked(true);
    } else {
        // A value no button stands for is shown as no choice and kept.
        coding_->setExclusive(false);
        for (QAbstractButton *b : coding_->buttons())
            b->setChecked(false);
        coding_->setExclusive(true);
    }
}

Options TFLoad::editedOptions() const
{
    // Starting from shown_ keeps every field without a widget as it was read. For the flags below:
    // a shown "X" appears unchecked; left alone it stays "X", and once checked it becomes "T".
    Options o = shown_;
    // A flag the user did not touch keeps what it was, even a value that is
    // neither "T" nor "N".
    if (receivables_->isChecked() != (shown_.receivables == QLatin1String("T")))
        o.receivables = receivables_->isChecked() ? QStringLiteral("T") : QStringLiteral("N");
    if (contractors_->isChecked() != (shown_.contractors == QLatin1String("T")))
        o.contractors = contractors_->isChecked() ? QStringLiteral("T") : QStringLiteral("N");
    o.wn1 = wn1_->text();
    o.wn1Pos = position(wn1Pos_);
    o.wn2 = wn2_->text();
    o.wn2Pos = position(wn2Pos_);
    // With no button checked, checkedId is -1 and the coding keeps its shown value.
    if (coding_->checkedId() >= 0)
        o.coding = QString::number(coding_->checkedId());
    return o;
}

void TFLoad::start()
{
    // Guards against a second start while one runs, since keepPainting hands control back to the
    // event loop in the middle of a load.
    if (busy_)
        return;
    busy_ = true;
    start_->setEnabled(false);
    close_->setEnabled(false);
    setCursor(Qt::WaitCursor);
    sincePaint_.start();

    OdbcSource source(login_, dataSource_);
    Loader loader(dm_, source, this);
    const Options edited = editedOptions();
    // The edited options are saved through the lambda inside Loader::start's guard, so a failure
    // to save is reported like a failed load. Loader::start shows the messages itself.
    succeeded_ = loader.start(prompter_, [&] { dm_.storeOptions(edited); });
    // The result is copied even after a failure, when read counts may be set but stored counts are
    // zero.
    result_ = loader.result();
    failed_ = !succeeded_;

    unsetCursor();
    busy_ = false;
    // One load per run: the window closes, which ends the program.
    done(succeeded_ ? QDialog::Accepted : QDialog::Rejected);
}

void TFLoad::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the window on the screen's available area, on the first show only, once the frame
    // geometry is known.
    if (centred_)
        return;
    centred_ = true;
    if (QScreen *s = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

void TFLoad::closeEvent(QCloseEvent *event)
{
    // While a load runs, the close request is refused and the window stays open.
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFLoad::reject()
{
    // Escape and Koniec both arrive here, and both are ignored while a load runs.
    if (!busy_)
        QDialog::reject();
}

// ---------------------------------------------------------------- progress

void TFLoad::keepPainting()
{
    // Throttles repainting to at most one processEvents call every 50 ms, however often the loader
    // reports.
    if (sincePaint_.elapsed() < 50)
        return;
    sincePaint_.restart();
    // User input events are excluded; only painting and other non-input events are handled here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFLoad::setRanges(int receivables, int contractors)
{
    // A maximum of 0 would turn a bar into a busy indicator.
    receivablesBar_->setRange(0, qMax(receivables, 1));
    contractorsBar_->setRange(0, qMax(contractors, 1));
    receivablesBar_->setValue(0);
    contractorsBar_->setValue(0);
    keepPainting();
}

void TFLoad::receivablesAt(int value)
{
    // The value counts rows handled so far, matching or not, so it reaches the maximum set in
    // setRanges.
    receivablesBar_->setValue(value);
    keepPainting();
}

void TFLoad::contractorsAt(int value)
{
    contractorsBar_->setValue(value);
    keepPainting();
}

// Called while rows are fetched, before the bars have real ranges, so it only repaints.
void TFLoad::reading() { keepPainting(); }

} // namespace loader
