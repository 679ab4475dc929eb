#pragma once

#include <QString>

#include <memory>

namespace tools {

class UpgradeWindow;
class SejfoWindow;

// The programs Upgrade and Sejfo; their main() only calls these.
//   Upgrade [--batch] [--demo]
//   Sejfo [--batch] | Sejfo --restore FILE
// Exit code 0 on success, 1 on failure.
int upgradeMain(int argc, char **argv);
int sejfoMain(int argc, char **argv);

// The windows as the programs open them, in the Polish frame of every window
// program; the caller shows them.
std::unique_ptr<UpgradeWindow> openUpgradeWindow(const QString &directory, bool demo, const QString &importFolder,
                                                 bool replace);
std::unique_ptr<SejfoWindow> openSejfoWindow(const QString &directory);

} // namespace tools
