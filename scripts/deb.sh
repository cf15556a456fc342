#!/usr/bin/env bash
# Builds the Debian package from the tree with dpkg-buildpackage, in a copy of
# the tree under OUTDIR (dpkg-buildpackage writes its results beside the
# source), and leaves navmenu_VERSION_ARCH.deb in OUTDIR.
#
#   scripts/deb.sh [OUTDIR]     (default build/deb)
#
# The copy holds what git tracks and what it would track (so a change not yet
# committed is built too); outside a git checkout, the tree without build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/deb}
mkdir -p "$out"
out=$(cd "$out" && pwd)

"$root/scripts/deps.sh" deb
src="$out/navmenu"
rm -rf "$src" && mkdir -p "$src"
if git -C "$root" rev-parse --show-toplevel >/dev/null 2>&1; then
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    (cd "$root" && xargs -0 tar -cf - --no-recursion --ignore-failed-read) | tar -xf - -C "$src"
else
  tar -C "$root" --exclude=./build -cf - . | tar -xf - -C "$src"
fi

version=$(cd "$src" && dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
rm -f "$out"/navmenu_"$version"_*
(cd "$src" && DEB_BUILD_OPTIONS="parallel=$(nproc 2>/dev/null || echo 2) ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -b -us -uc >"$out/build.log" 2>&1) ||
  { tail -30 "$out/build.log" >&2; echo "deb: dpkg-buildpackage failed; the whole log: $out/build.log" >&2; exit 1; }
rm -rf "$src"
deb="$out/navmenu_${version}_${arch}.deb"
[ -f "$deb" ] || { echo "deb: no $deb after the build" >&2; exit 1; }
echo "$deb"
