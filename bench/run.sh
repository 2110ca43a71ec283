#!/usr/bin/env bash
# Measures Kelo beside the floor (a bare Qt tray icon with an empty web view) and, where it is
# installed, the Debian package caffeine, and prints one table. Not part of the tests.
#
#   bench/run.sh [--runs N] [--sessions N] [--window SECONDS] [--ten-minutes | --minutes M]
#                [--programs kelo,floor,caffeine] [--kelo PATH]
#   bench/run.sh --menu-calls [--runs N] [--kelo PATH]
#   bench/run.sh --resident [--runs N] [--kelo PATH] [--kelo-single PATH]
#
# Builds Kelo (Release, with the fake desktop services and the services benchmark) in
# KELO_BUILD_DIR (default build/bench) and the benchmark's own programs beside it. Progress goes
# to standard error, the table to standard output.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${KELO_BUILD_DIR:-build/bench}"
tools="$build/bench-tools"
driver="$build/driver"

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELO_BUILD_TESTS=ON >&2
fi
resident=false
for argument in "$@"; do
  [[ "$argument" == --resident ]] && resident=true
done
available="$(ninja -C "$build" -t targets all 2>/dev/null || true)"
targets=(kelo kelo-fake-desktop)
# The resident starts its popover from the same folder.
if grep -q '^kelo-popover:' <<<"$available"; then
  targets+=(kelo-popover)
fi
if [[ "$resident" == false ]] && grep -q '^kelo_services_benchmark:' <<<"$available"; then
  targets+=(kelo_services_benchmark)
fi
ninja -C "$build" "${targets[@]}" >&2

if [[ ! -f "$tools/build.ninja" ]]; then
  cmake -S bench -B "$tools" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
fi
ninja -C "$tools" >&2

# The driver is TypeScript; Node runs the CommonJS that tsc makes of it.
npx tsc -p bench/tsconfig.json --outDir "$driver"
echo '{ "type": "commonjs" }' > "$driver/package.json"

KELO_BUILD_DIR="$build" KELO_BENCH_TOOLS_DIR="$tools" exec node "$driver/bench/driver/main.js" "$@"
