#!/usr/bin/env bash
# Builds the Debian package into a scratch folder and checks what an office
# would install: the file list, the dependencies, the menu entries and lintian.
#   check_package.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" > "$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/ordax_*_amd64.deb)
fail=0
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in /usr/bin/rivovo /usr/bin/dochody /usr/bin/decyzje /usr/bin/Rivlo /usr/bin/Upgrade /usr/bin/Sejfo \
         /usr/share/doc/ordax/copyright /usr/share/doc/ordax/changelog.gz; do
  grep -qx ".$f" <<<"$files" || { echo "brak w pakiecie: $f"; fail=1; }
done
for p in rivovo dochody decyzje rivlo; do
  grep -qx "./usr/share/applications/ordax-$p.desktop" <<<"$files" || { echo "brak wpisu menu: $p"; fail=1; }
done
for p in rivovo dochody decyzje rivlo upgrade sejfo; do
  for d in scalable/apps/ordax-$p.svg 48x48/apps/ordax-$p.png 256x256/apps/ordax-$p.png; do
    grep -qx "./usr/share/icons/hicolor/$d" <<<"$files" || { echo "brak ikony: $d"; fail=1; }
  done
done
# Nothing outside /usr, and no build or test programs.
if grep -v '^\./usr/' <<<"$files" | grep -v '^\./$' | grep -q .; then echo "pliki poza /usr"; fail=1; fi
if grep -Eq '/(tst_|bench_)' <<<"$files"; then echo "programy testowe w pakiecie"; fail=1; fi

# Library dependencies come from the binaries; the drivers are named.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6core6 libqt6widgets6 libsodium23 libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins; do
  grep -q "$d" <<<"$depends" || { echo "brak zależności $d w: $depends"; fail=1; }
done

dpkg-deb -x "$deb" "$out/root"
for f in "$out"/root/usr/share/applications/*.desktop; do
  desktop-file-validate "$f" || fail=1
  grep -q '^Categories=Office;Finance;$' "$f" || { echo "kategorie: $f"; fail=1; }
done
"$out"/root/usr/bin/dochody --version | grep -q '^dochody ' || { echo "dochody --version z pakietu"; fail=1; }

lintian --no-tag-display-limit "$deb" > "$out/lintian.log" 2>&1 || true
if grep -q '^E:' "$out/lintian.log"; then grep '^E:' "$out/lintian.log"; fail=1; fi
exit $fail
