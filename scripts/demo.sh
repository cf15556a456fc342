#!/usr/bin/env bash
# The whole loop on the demo data, without a network: ravlo runs the menu in
# a scratch directory with the demo's files and an answered setup, and the
# demo host (scripts/demo-host.sh, standing in for the user's shell) says
# what each choice would run, and ravlo how it ended. q on the menu logs out.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/release}
[[ "$build" == /* ]] || build="$top/$build"
ravlo="$build/ravlo"
for program in ravlo navmenu setup; do
  [ -x "$build/$program" ] || { echo "no $build/$program: run make build first" >&2; exit 1; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/navmenu-demo.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp "$top"/data/demo/* "$scratch"/
cd "$scratch" || exit 1
# setup, answered: the e-mail address is what an ftp entry logs in with.
printf 'demo\ndemo@example.net\n5551234\n\n\nc:\\ravlo\n' | "$build/setup" >/dev/null

SHELL="$top/scripts/demo-host.sh" "$ravlo" --local
status=$?
echo "ravlo ended with status $status."
if [ -f 'TEMPFILE.$$$' ]; then
  echo 'The last command navmenu handed to it (TEMPFILE.$$$, CR LF shown as <CR>):'
  sed 's/\r$/<CR>/; s/^/  | /' 'TEMPFILE.$$$'
fi
