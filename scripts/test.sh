#!/usr/bin/env bash
# Sets up, builds and runs every test: C++ unit and D-Bus tests (warnings as errors), the
# thread-safety tests under ThreadSanitizer, the C++ tests without the web engine and a short
# fuzz run under AddressSanitizer and UndefinedBehaviorSanitizer, the UI's unit tests, the page
# tests in Chromium, the whole-program tests on a virtual display, and, beside all that from the
# build on, Kelo on real desktops' power managers and screen savers (scripts/test-desktops.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

# Each step's seconds, printed at the end (also when a step fails): where the time goes.
steps=()
step_started=$SECONDS
step_name="set-up"
step() {
  steps+=("$(printf '%5ds  %s' $((SECONDS - step_started)) "$step_name")")
  step_name=$1
  step_started=$SECONDS
  echo "== $1"
}
report_steps() {
  step "time per step (${SECONDS}s in all)"
  printf '  %s\n' "${steps[@]}"
}
trap report_steps EXIT

scripts/setup.sh

step "formatting"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
npx prettier --check --log-level=warn .
npx eslint .

step "include boundaries (the table in docs/architecture.md)"
python3 scripts/check-boundaries.py

step "type check"
npx tsc --noEmit -p tsconfig.json

step "build (warnings are errors)"
scripts/build.sh ci

# Minutes of waiting for real idle timeouts, mostly idle: beside the rest, reported at the end.
step "real desktops (in the background, reported at the end)"
real_desktops_log=build/real-desktop/all.txt
mkdir -p build/real-desktop
scripts/test-desktops.sh build/real-desktop >"$real_desktops_log" 2>&1 &
real_desktops=$!
# Should an earlier step fail, the desktops are ended with it.
trap 'kill -TERM "$real_desktops" 2>/dev/null || true; report_steps' EXIT

step "C++ tests"
# setup.sh generated the German and French locales: a test may not skip for want of them.
KELO_REQUIRE_LOCALES=1 ctest --preset ci --output-on-failure -j2

step "thread-safety tests under ThreadSanitizer"
scripts/build.sh tsan --target kelo_core_tests
ctest --preset tsan --output-on-failure -R 'AwakeController|ThreadRunTimers|StateMonitor'

step "C++ tests and fuzz smoke under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh sanitize
ctest --preset sanitize --output-on-failure -j2

step "UI tests"
npx vitest run

step "page tests in Chromium"
npx vitest run --config vitest.pages.config.ts

step "whole-program tests"
KELO_BUILD_DIR=build/ci npx vitest run --config vitest.e2e.config.ts

step "real desktops: XFCE, LXQt, xscreensaver alone, MATE, KDE's powerdevil, sway"
real_desktops_ok=0
wait "$real_desktops" || real_desktops_ok=1
trap - EXIT
cat "$real_desktops_log"
report_steps
exit "$real_desktops_ok"
