#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless, the tests
# that need a PostgreSQL server against a throw-away one.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
# The tests that need a PostgreSQL server get a throw-away one for this run.
exec ./scripts/test-postgres.sh ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
