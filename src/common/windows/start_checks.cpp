/*
 * Holds the two checks a program runs at its first activation: the first record's data version
 * against kDataVersion, and the log-in dialog over the users table.
 */
#include "common/windows/start_checks.h"

#include "common/tables.h"
#include "common/windows/login.h"
#include "platform/launcher/launcher.h"
#include "platform/store/table.h"
#include "platform/widgets/prompt.h"

#include <QLineEdit>

namespace common {

bool dataVersionAccepted(store::Table &ver, const QString &programSuffix)
{
    ver.first();
    const QString version = ver.text(QStringLiteral("Data_version"));
    if (version == QLatin1String(kDataVersion))
        return true;
    // Returns false even when Upgrade starts, so the caller closes its window either way.
    widgets::showMessage(QStringLiteral("Wersja programu    :8.00\nwersja bazy danych :") + version
                         + QStringLiteral("\nPROSZĘ UAKTUALNIĆ BAZĘ (program Upgrade.exe)"));
    const int code = launcher::startProgram(QStringLiteral("Upgrade.exe"));
    if (code < 32)
        widgets::showMessage(launcher::startErrorText(code, programSuffix));
    return false;
}

bool logIn(TFLogin &dialog, store::Table &users)
{
    users.open();
    users.first();
    dialog.setUsers(&users);
    // Cleared so a password typed at an earlier try is not offered again.
    dialog.passwordEdit()->clear();
    return widgets::execDialog(&dialog) == QDialog::Accepted;
}

} // namespace common
