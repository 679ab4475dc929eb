#pragma once

namespace tools {

// The programs Upgrade and Sejfo; their main() only calls these.
//   Upgrade [--batch] [--demo]
//   Sejfo [--batch] | Sejfo --restore FILE
// Exit code 0 on success, 1 on failure.
int upgradeMain(int argc, char **argv);
int sejfoMain(int argc, char **argv);

} // namespace tools
