#!/usr/bin/env bash
# Installing: `cmake --install` into a prefix of the current user's own puts
# the programs and tools in bin (setup as navmenu-setup), the man pages in
# share/man/man1 and man5 and the demo data in share/navmenu/demo; then the
# INSTALLED navmenu runs on a copy of the INSTALLED demo data with piped keys,
# and its hand-off file and exit status are checked byte for byte.
source "$(dirname "$0")/lib.sh"
: "${SOURCE_DIR:?SOURCE_DIR must name the source tree}"

prefix="$E2E_WORK/prefix"
cmake --install "$BIN_DIR" --prefix "$prefix" >"$E2E_WORK/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$E2E_WORK/install.log")"

# --- What goes where ---------------------------------------------------------

programs=(navmenu navmenu-setup ravlo RAVLO)
for source in "$SOURCE_DIR"/tools/*.cpp; do programs+=("$(basename "$source" .cpp)"); done
for program in "${programs[@]}"; do
    [[ -x "$prefix/bin/$program" ]] || fail "not installed: bin/$program"
done
[[ ! -e "$prefix/bin/setup" ]] || fail "installed as bin/setup, a name other programs have"
pages=("$SOURCE_DIR"/man/*.[15])
[[ -e "${pages[0]}" ]] || fail "no man pages in $SOURCE_DIR/man"
for page in "${pages[@]}"; do
    installed="$prefix/share/man/man${page##*.}/$(basename "$page")"
    cmp -s "$page" "$installed" || fail "not installed as it is: ${installed#"$prefix/"}"
done
demo="$prefix/share/navmenu/demo"
diff -r "$SOURCE_DIR/data/demo" "$demo" >/dev/null ||
    fail "share/navmenu/demo differs from data/demo: $(diff -rq "$SOURCE_DIR/data/demo" "$demo")"

# --- The installed menu on the installed demo data ---------------------------

blanks35="$(printf '%35s' '')"
blanks45="$(printf '%45s' '')"
old='old\r\n'  # the hand-off file before each run: kept unless the run hands off

# One case a row: name | room (empty: the demo's own) | keys (printf format) |
# exit status | TEMPFILE.$$$ afterwards (printf format).
cases=(
    # Down x3 to "news*", ENTER: the news hierarchy from GEN1; ENTER on its first
    # line "news.admin/": the group listing; ENTER on its first group.
    "newsgroup||\e[B\e[B\e[B\r\r\r|0|trn news.admin.announce\r\n"
    # TAB, the third department (Sailing Club), its third service (ftp): the
    # entry's offer follows as the second line.
    "ftp service| Harbour|\t\e[B\e[B\r\e[B\e[B\r|0|ftp ftp.sailing.example.org\r\ncd /pub/charts${blanks35}N:anonymous\r\n"
    "typed command||lftp ftp.example.net\r|0|ftp ftp.example.net\r\ncd .${blanks45}N:anonymous\r\n"
    "upper case ignored||TFMLQq|0|logout\r\n"
    "Ctrl-C||\e[B\t\003q|255|$old"
    "input ends||\t\e[B|254|$old"
)

run_case() {  # name room keys status expected
    local name="$1" room="$2" keys="$3" status="$4" expected="$5"
    local dir="${E2E_WORK:?}/run"
    rm -rf "$dir" && mkdir -p "$dir" && cp "$demo"/* "$dir"/ || fail "$name: cannot copy the demo"
    [[ -z "$room" ]] || printf '%s\r\n' "$room" >"$dir/CURROOM.\$\$\$"
    printf "$old" >"$dir/TEMPFILE.\$\$\$"
    local actual
    actual=$(cd "$dir" && printf "$keys" | "$prefix/bin/navmenu")
    local got=$?
    [[ $got == "$status" ]] || fail "$name: status $got, expected $status"
    [[ -z "$actual" ]] || fail "$name: piped run wrote to standard output: $actual"
    cmp -s "$dir/TEMPFILE.\$\$\$" <(printf "$expected") ||
        fail "$name: TEMPFILE.\$\$\$ is $(od -c "$dir/TEMPFILE.\$\$\$"), expected $(printf "$expected" | od -c)"
    [[ "$(cd "$dir" && ls -A | sort)" == "$(cd "$demo" && { ls -A; echo 'TEMPFILE.$$$'; } | sort)" ]] ||
        fail "$name: left behind: $(ls -A "$dir")"
}

for row in "${cases[@]}"; do
    IFS='|' read -r name room keys status expected <<<"$row"
    run_case "$name" "$room" "$keys" "$status" "$expected"
done

# The installed setup writes READER.$$$, which the installed menu then uses.
dir="$E2E_WORK/setup"
mkdir -p "$dir" && cp "$demo"/* "$dir"/ || fail "cannot copy the demo"
(cd "$dir" && printf 'jdoe\njdoe@example.net\n5551234\n\n\nc:\\ravlo\n' | "$prefix/bin/navmenu-setup" >/dev/null) ||
    fail "installed setup failed with status $?"
cmp -s "$dir/READER.\$\$\$" <(printf 'rn\r\n') || fail "setup wrote READER.\$\$\$: $(od -c "$dir/READER.\$\$\$")"
(cd "$dir" && printf '\e[B\e[B\e[B\r\r\r' | "$prefix/bin/navmenu") || fail "navmenu after setup: status $?"
cmp -s "$dir/TEMPFILE.\$\$\$" <(printf 'rn news.admin.announce\r\n') ||
    fail "navmenu after setup handed off $(od -c "$dir/TEMPFILE.\$\$\$")"

# A missing data file: the run-time error on standard output, its number as status.
dir="$E2E_WORK/missing"
mkdir -p "$dir" && cp "$demo"/* "$dir"/ && rm "$dir/READER.\$\$\$" || fail "cannot copy the demo"
message=$(cd "$dir" && printf 'q' | "$prefix/bin/navmenu")
status=$?
[[ $status == 2 ]] || fail "missing READER.\$\$\$: status $status, expected 2"
[[ "$message" == 'Runtime error 002 at openRead READER.$$$.' ]] || fail "missing READER.\$\$\$: [$message]"
[[ ! -e "$dir/TEMPFILE.\$\$\$" ]] || fail "missing READER.\$\$\$: a command was handed off"

# The installed launcher, started where there are no data: the site's (the
# demo's files, installed in PREFIX/etc/navmenu), with navmenu run in the
# state directory, linked to them. Setup was answered there before; the
# piped q goes to navmenu, whose "logout" ends it.
state="$E2E_WORK/state"
site="$prefix/etc/navmenu"
mkdir -p "$E2E_WORK/elsewhere" && mkdir -p -m 700 "$state/ravlo"
printf 'jdoe\r\njdoe@example.net\r\n5551234\r\n8N1\r\nc:\\ravlo\r\n' >"$state/ravlo/YOURINFO.\$\$\$"
said=$(cd "$E2E_WORK/elsewhere" && printf 'q' | XDG_STATE_HOME="$state" "$prefix/bin/RAVLO" --local)
status=$?
[[ $status == 0 ]] || fail "installed ravlo ended with $status: $said"
[[ "$said" == "ravlo: menu data from $site, navmenu runs in $state/ravlo, commands go to the local shell." ]] ||
    fail "ravlo's line at start: $said"
for file in sample.txt PART1 PART2 GEN1 GEN2 'READER.$$$'; do
    cmp -s "$site/$file" "$demo/$file" || fail "the site's $file is not the demo's"
    [[ "$(readlink "$state/ravlo/$file")" == "$site/$file" ]] || fail "the state directory has no link to $file"
done
[[ ! -e "$site/CURROOM.\$\$\$" ]] || fail "the site data hold a user's CURROOM.\$\$\$"
cmp -s "$state/ravlo/CURROOM.\$\$\$" <(printf ' Town Square\r\n') ||
    fail "CURROOM.\$\$\$: $(od -c "$state/ravlo/CURROOM.\$\$\$")"
cmp -s "$state/ravlo/TEMPFILE.\$\$\$" <(printf 'logout\r\n') || fail "navmenu did not run in the state directory"
[[ -z "$(ls -A "$E2E_WORK/elsewhere")" ]] || fail "ravlo wrote where it was started: $(ls -A "$E2E_WORK/elsewhere")"
[[ "$(stat -c %a "$state/ravlo")" == 700 ]] || fail "the state directory is not the user's alone"

# ravlo --setup asks again, there: the new answers replace the old, and one
# line says where they are kept.
said=$(cd "$E2E_WORK/elsewhere" && printf 'ann\nann@example.org\n5550000\n22c:\\ravlo\n' |
    XDG_STATE_HOME="$state" HOME="$E2E_WORK" "$prefix/bin/ravlo" --setup)
status=$?
[[ $status == 0 ]] || fail "ravlo --setup ended with $status"
[[ "$said" == *"ravlo: your answers are kept in ~/state/ravlo; ravlo --setup asks again."* ]] ||
    fail "ravlo --setup said: $said"
cmp -s "$state/ravlo/YOURINFO.\$\$\$" <(printf 'ann\r\nann@example.org\r\n5550000\r\n7E1\r\nc:\\ravlo\r\n') ||
    fail "YOURINFO.\$\$\$ after ravlo --setup: $(od -c "$state/ravlo/YOURINFO.\$\$\$")"
cmp -s "$state/ravlo/READER.\$\$\$" <(printf 'trn\r\n') && [[ ! -L "$state/ravlo/READER.\$\$\$" ]] ||
    fail "READER.\$\$\$ after ravlo --setup is not the user's own trn"
[[ $("$prefix/bin/ravlo" --version) == "ravlo (navmenu) "* ]] || fail "ravlo --version"

echo "install e2e: all checks passed"
