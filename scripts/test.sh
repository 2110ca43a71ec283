#!/usr/bin/env bash
# Sets up, builds and runs every test: C++ unit and D-Bus tests (warnings as errors), the
# thread-safety tests under ThreadSanitizer, the C++ tests without the web engine and a short
# fuzz run under AddressSanitizer and UndefinedBehaviorSanitizer, the UI's unit tests, the page
# tests in Chromium, and the whole-program tests on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

echo "== formatting"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
npx prettier --check --log-level=warn .
npx eslint .

echo "== type check"
npx tsc --noEmit -p tsconfig.json

echo "== build (warnings are errors)"
scripts/build.sh ci

echo "== C++ tests"
# setup.sh generated the German and French locales: a test may not skip for want of them.
KELO_REQUIRE_LOCALES=1 ctest --preset ci --output-on-failure -j2

echo "== thread-safety tests under ThreadSanitizer"
scripts/build.sh tsan --target kelo_core_tests
ctest --preset tsan --output-on-failure -R 'AwakeController|ThreadRunTimers|StateMonitor'

echo "== C++ tests and fuzz smoke under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh sanitize
ctest --preset sanitize --output-on-failure -j2

echo "== UI tests"
npx vitest run

echo "== page tests in Chromium"
npx vitest run --config vitest.pages.config.ts

echo "== whole-program tests"
KELO_BUILD_DIR=build/ci npx vitest run --config vitest.e2e.config.ts
