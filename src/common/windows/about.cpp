/*
 * Two small dialogs built wholly in their constructors. TFAbout stacks a large bold italic title
 * in dark blue, a subtitle and the version, all centred; TFInfo shows one sunken text panel. Both
 * close with the shared OK button that widgets::addClosingOk adds to their layout.
 */
#include "common/windows/about.h"

#include "platform/widgets/forms.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace common {

TFAbout::TFAbout(const QString &title, const QString &subtitle, const QString &version, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFAbout"));
    setWindowTitle(QStringLiteral("O programie"));
    auto *col = new QVBoxLayout(this);
    auto *name = new QLabel(title, this);
    // The title and version labels get object names, so findChild can reach them by name.
    name->setObjectName(QStringLiteral("title"));
    QFont f = name->font();
    f.setPointSize(26);
    f.setBold(true);
    f.setItalic(true);
    name->setFont(f);
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(QStringLiteral("color: #1f3d7a;"));
    col->addWidget(name);
    auto *sub = new QLabel(subtitle, this);
    sub->setAlignment(Qt::AlignCenter);
    col->addWidget(sub);
    auto *ver = new QLabel(version, this);
    ver->setObjectName(QStringLiteral("version"));
    ver->setAlignment(Qt::AlignCenter);
    col->addWidget(ver);
    widgets::addClosingOk(this, col);
    // Keeps the short labels from shrinking the dialog to a narrow strip.
    setMinimumWidth(320);
}

TFInfo::TFInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFInfo"));
    setWindowTitle(QStringLiteral("Informacja"));
    auto *col = new QVBoxLayout(this);
    // No contact data of our own to give: a made-up address would send the
    // clerk's reports nowhere.
    auto *panel = new QLabel(QStringLiteral("Ordax — zespół programistów\n\n"
                                            "Program chroniony prawem autorskim; używanie na warunkach licencji.\n\n"
                                            "Zgłoszenia błędów prosimy opisać: co zrobiono, co się stało\n"
                                            "i jaki komunikat pokazał program."),
                             this);
    // The sunken frame and 12-pixel margin set the notice apart from the OK button below it.
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setMargin(12);
    col->addWidget(panel);
    widgets::addClosingOk(this, col);
}

} // namespace common
