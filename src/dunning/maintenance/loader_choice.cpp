/*
 * Lets the user pick one of three external loaders and starts it. The radio button ids are the
 * indexes into kLoaders, so a chosen button leads straight to its caption, question and program
 * name. chooseLoader reads the shared dialog after acceptance and asks the loader's own question
 * before starting anything.
 */
#include "loader_choice.h"
#include "dunning/frame/windows.h"

#include "platform/launcher/launcher.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/prompt.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dunning {


const TFLoadChoice::Loader TFLoadChoice::kLoaders[3] = {
    {"Z programu Simple Business - nie rozliczone dokumenty modułu FK", "Aktualizować dane z SIMPLE BUSINESS ?",
     "Rivto.exe"},
    {"Z programu Simple SSV - należności", "Aktualizować dane z programu SIMPLE SSV ?", "Rivlo.exe"},
    {"Z innego programu w standardzie DBF (wg specyfikacji)", "Aktualizować dane z plików DBF ?", "Rivmu.exe"},
};

TFLoadChoice::TFLoadChoice(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFLoadChoice"));
    setWindowTitle(QStringLiteral("Wybór programu ładowania danych"));
    auto *col = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Program"), this);
    auto *gcol = new QVBoxLayout(group);
    items_ = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(kLoaders[i].caption), group);
        items_->addButton(b, i);
        gcol->addWidget(b);
    }
    // The first loader is chosen at construction; later showings keep the last choice.
    items_->button(0)->setChecked(true);
    col->addWidget(group);
    auto [ok, cancel] = widgets::addOkCancel(this, col);
    // Enter must not start a loader by accident.
    ok->setDefault(false);
    ok->setAutoDefault(false);
    cancel->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// checkedId() is -1 when no button is checked. That case falls back to the first loader, so the
// index into kLoaders stays within 0 to 2.
int TFLoadChoice::item() const { return qMax(0, items_->checkedId()); }

// item must be a button id, 0 to 2.
void TFLoadChoice::setItem(int item) { items_->button(item)->setChecked(true); }

void chooseLoader()
{
    if (widgets::execDialog(windows().FLoadChoice.get()) != QDialog::Accepted)
        return;
    const TFLoadChoice::Loader &l = TFLoadChoice::kLoaders[windows().FLoadChoice->item()];
    if (widgets::ask(QString::fromUtf8(l.question)) != widgets::Answer::Yes)
        return;
    const int code = launcher::startProgram(QString::fromLatin1(l.program));
    // A code of 32 or more counts as started. Any smaller code is shown through the launcher's
    // text for it.
    if (code >= 32)
        return;
    widgets::showMessage(launcher::startErrorText(code));
}

} // namespace dunning
