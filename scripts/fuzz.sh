#!/usr/bin/env bash
# Runs the fuzz targets with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) for a given time each, starting from the seed
# corpus in fuzz/corpus/<target>:
#   scripts/fuzz.sh [SECONDS] [TARGET...]     (default 600 s, every target)
# New inputs go to build-fuzz/corpus/<target>; a crash leaves its input in
# build-fuzz/crashes/<target>/ and stops with the fuzzer's report. Put each
# crashing input into fuzz/corpus/<target>/ once it is mended, so the normal
# test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --fuzz
seconds="${1:-600}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(statement paradox filter typed alias backup); fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORDAX_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
build=()
for t in "${targets[@]}"; do build+=("fuzz_$t"); done
cmake --build build-fuzz -j"$(nproc)" --target "${build[@]}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitize-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/crashes/$t"
  echo "== $t: $seconds s"
  "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="build-fuzz/crashes/$t/" "build-fuzz/corpus/$t" "fuzz/corpus/$t"
done
