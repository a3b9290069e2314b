#!/usr/bin/env bash
# Builds the Debian package: the program alone (no tests, no benchmarks) as a Release build in
# build-package/ (or $PACKAGE_BUILD_DIR), then CPack. Prints the path of the .deb.
#   packaging/build_deb.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PACKAGE_BUILD_DIR:-$root/build-package}"

"$root/scripts/setup.sh"
# dpkg-shlibdeps (dpkg-dev) works out the library dependencies; CPack needs `file` to find ELF
# files for it.
if ! command -v file >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends file dpkg-dev
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DBUILD_BENCHMARKS=OFF
cmake --build "$build"
(cd "$build" && cpack >&2)
ls "$build"/zelvora-vantorq_*.deb
