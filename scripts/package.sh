#!/usr/bin/env bash
# Sets up, builds a release and makes the Debian package build/package/kelo_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELO_BUILD_TESTS=OFF -DKELO_TEST_HOOKS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build/package
(cd build/package && cpack >/dev/null)
package=$(ls build/package/kelo_*.deb)
# What the install rules add beside the executables; make sure it is in, and that the popover
# program stays a private helper, out of the commands people type.
contents=$(dpkg-deb -c "$package")
for file in ./usr/bin/kelo ./usr/libexec/kelo/kelo-popover ./usr/share/man/man1/kelo.1.gz \
  ./usr/share/bash-completion/completions/kelo ./usr/share/applications/app.kelo.Kelo.desktop \
  ./usr/share/metainfo/app.kelo.Kelo.metainfo.xml ./usr/share/doc/kelo/copyright \
  ./usr/share/doc/kelo/changelog.gz; do
  grep -q " ${file}\$" <<<"${contents}" ||
    { echo "package.sh: ${file} is missing from the package" >&2; exit 1; }
done
if grep -q " ./usr/bin/kelo-popover\$" <<<"${contents}"; then
  echo "package.sh: kelo-popover is installed as a command" >&2
  exit 1
fi
# As Debian and software centres check it; lintian fails on errors and warnings alike.
lintian --fail-on error,warning "$package"
appstreamcli validate --no-net resources/app.kelo.Kelo.metainfo.xml
# No test hook ships.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$package" "$unpacked"
scripts/check-no-test-hooks.sh "$unpacked/usr/bin/kelo"
echo "$package"
