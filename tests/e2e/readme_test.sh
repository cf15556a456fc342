#!/usr/bin/env bash
# The README's commands, run as it gives them: the demo (with keys piped in),
# setup unattended, buildlistings rebuilding the shipped listings, and the
# checker on the demo data.
set -u
: "${BIN_DIR:?BIN_DIR must name the build directory}" "${SOURCE_DIR:?SOURCE_DIR must name the source tree}"
work=$(mktemp -d "${TMPDIR:-/tmp}/navmenu-readme.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$SOURCE_DIR" || fail "no $SOURCE_DIR"

# Every name ending in $$$ is quoted for the shell, but in the one example of
# what not to type.
unquoted=$(grep -v '(never ' README.md | sed "s/'[A-Z]*\.\\\$\\\$\\\$'//g" | grep -E '[A-Z]+\.\$\$\$')
[[ -z "$unquoted" ]] || fail "README.md names a \$\$\$ file without quotes: $unquoted"

# make demo, with q typed: the menu hands off "logout", which ends ravlo.
out=$(printf 'q' | ASAN_OPTIONS=detect_leaks=0 scripts/demo.sh "$BIN_DIR")
[[ "$out" == "ravlo: menu data from "*"commands go to the local shell."*"ravlo ended with status 0."*"  | logout<CR>"* ]] ||
    fail "demo said: $out"

# Running setup unattended.
(cd "$work" && printf 'jdoe\njdoe@example.net\n5551234\n21c:\\ravlo\n' | "$BIN_DIR/setup") ||
    fail "setup ended with $?"
cmp -s "$work/YOURINFO.\$\$\$" <(printf 'jdoe\r\njdoe@example.net\r\n5551234\r\n7E1\r\nc:\\ravlo\r\n') ||
    fail "YOURINFO.\$\$\$: $(od -c "$work/YOURINFO.\$\$\$")"
cmp -s "$work/READER.\$\$\$" <(printf 'rn\r\n') || fail "READER.\$\$\$: $(od -c "$work/READER.\$\$\$")"

# Building the listings: the shipped demo listings are what the builder makes.
mkdir "$work/listings"
"$BIN_DIR/buildlistings" --exclude data/exclude.txt --exclude-words data/exclude-words.txt \
    data/newsgroups/newsgroups.utf8 "$work/listings" \
    >/dev/null || fail "buildlistings ended with $?"
for listing in PART1 PART2 GEN1 GEN2; do
    cmp -s "$work/listings/$listing" "data/demo/$listing" ||
        fail "data/demo/$listing is not what buildlistings makes (run scripts/build-demo-listings.sh)"
done

# Checking the data files: the demo data is clean.
errors=$("$BIN_DIR/checkdata" data/demo 2>&1 >/dev/null) || fail "checkdata ended with $?"
[[ -z "$errors" ]] || fail "checkdata found: $errors"
echo "readme: 4 commands checked"
