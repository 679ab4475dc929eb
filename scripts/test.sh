#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export LANG=pl_PL.UTF-8 LC_ALL=pl_PL.UTF-8
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
