#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, run and test.
# Idempotent: asks apt only for what is missing. With --fuzz, also clang
# and its libFuzzer runtime for scripts/fuzz.sh.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-charts-dev libqt6opengl6-dev
  libqt6sql6-sqlite libqt6sql6-odbc libqt6sql6-psql libpq-dev
  postgresql-15 postgresql-client-15
  libgl-dev
  unixodbc unixodbc-dev odbcinst libsqliteodbc
  sqlite3 libsqlite3-dev
  libsodium-dev
  pxlib-dev
  libqrencode-dev zbar-tools libzbar-dev
  libxlsxwriter-dev unzip
  poppler-utils xvfb xauth
  dpkg-dev lintian desktop-file-utils
  fonts-dejavu-core
)

if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
