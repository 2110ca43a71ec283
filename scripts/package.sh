#!/usr/bin/env bash
# Sets up, builds a release and makes the Debian package build/package/kelo_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELO_BUILD_TESTS=OFF -DKELO_TEST_HOOKS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build/package
(cd build/package && cpack >/dev/null)
# The popover program, the manual page and the bash completion come from the install rules;
# make sure they are in.
contents=$(dpkg-deb -c build/package/kelo_*.deb)
for file in ./usr/bin/kelo-popover ./usr/share/man/man1/kelo.1 ./usr/share/bash-completion/completions/kelo; do
  grep -q " ${file}\$" <<<"${contents}" ||
    { echo "package.sh: ${file} is missing from the package" >&2; exit 1; }
done
# No test hook ships.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x build/package/kelo_*.deb "$unpacked"
scripts/check-no-test-hooks.sh "$unpacked/usr/bin/kelo"
ls build/package/kelo_*.deb
