#!/usr/bin/env bash
# Checks that a kelo binary holds none of the whole-program tests' hooks: neither the name of
# their D-Bus interface nor the variable that switches them on. With --expect-hooks, checks the
# opposite (a test build's kelo), so the check is known to see a hook where there is one.
set -euo pipefail
expect=absent
if [ "${1:-}" = --expect-hooks ]; then
  expect=present
  shift
fi
binary=${1:?usage: check-no-test-hooks.sh [--expect-hooks] BINARY}
[ -f "$binary" ] || { echo "check-no-test-hooks: $binary is missing" >&2; exit 1; }
found=$(grep -a -o -E 'app\.kelo\.Debug1|KELO_DEBUG_HOOKS' "$binary" | sort -u || true)
if [ "$expect" = absent ] && [ -n "$found" ]; then
  echo "check-no-test-hooks: $binary holds test hooks: $(tr '\n' ' ' <<<"$found")" >&2
  exit 1
fi
if [ "$expect" = present ] && [ -z "$found" ]; then
  echo "check-no-test-hooks: $binary holds no test hooks, but should" >&2
  exit 1
fi
