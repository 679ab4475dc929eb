#!/usr/bin/env bash
# Builds the suite with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs the tests there; a memory or undefined-behaviour
# fault fails the test that meets it.
#   scripts/sanitize.sh              every test (on PostgreSQL too, with a
#                                    throw-away server)
#   scripts/sanitize.sh --quick      the store, text, statement, Paradox and
#                                    report tests and the fuzz corpora only
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
quick=0
if [ "${1:-}" = "--quick" ]; then quick=1; fi
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORDAX_SANITIZE=ON >/dev/null
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitize-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
if [ $quick -eq 1 ]; then
  tests=(tst_store tst_appender tst_format tst_codepage tst_bank_statement tst_statement_import
         tst_paradox_import tst_report tst_report_output)
  targets=("${tests[@]}" Upgrade)
  for t in statement paradox filter typed alias backup; do targets+=("replay_$t"); done
  cmake --build build-sanitize -j"$(nproc)" --target "${targets[@]}"
  regex="^($(IFS='|'; echo "${tests[*]}"))(_postgresql)?\$|^fuzz_corpus_"
  exec ./scripts/test-postgres.sh ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)" \
    --timeout 900 -R "$regex"
fi
cmake --build build-sanitize -j"$(nproc)"
exec ./scripts/test-postgres.sh ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)" --timeout 1800
