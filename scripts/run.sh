#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main program on the
# database under ./data (created with demo data by Upgrade when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
export KW_RIVOVO="${KW_RIVOVO:-$PWD/data}"
case "$KW_RIVOVO" in
  postgres://*|postgresql://*)
    # A server database: its tables are made (or brought up to date) by Upgrade.
    ./build/bin/Upgrade --batch ;;
  *)
    if [ ! -f "$KW_RIVOVO/ordax.sqlite" ]; then
      ./build/bin/Upgrade --batch --demo
    fi ;;
esac
if [ -x build/bin/rivovo ]; then
  exec ./build/bin/rivovo
fi
exec ./build/bin/Upgrade
