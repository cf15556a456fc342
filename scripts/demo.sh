#!/usr/bin/env bash
# Runs the menu on the demo data in a scratch directory, then shows what it
# handed off to the launcher.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/release}
[[ "$build" == /* ]] || build="$top/$build"
navmenu="$build/navmenu"
[ -x "$navmenu" ] || { echo "no $navmenu: run make build first" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/navmenu-demo.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp "$top"/data/demo/* "$scratch"/
cd "$scratch" || exit 1

"$navmenu"
status=$?
echo "navmenu ended with status $status."
if [ -f 'TEMPFILE.$$$' ]; then
  echo 'It handed this command file to the launcher (TEMPFILE.$$$, CR LF shown as <CR>):'
  sed 's/\r$/<CR>/; s/^/  | /' 'TEMPFILE.$$$'
else
  echo 'It wrote no command file.'
fi
