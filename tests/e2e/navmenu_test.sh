#!/usr/bin/env bash
# The menu end to end in a real 80x25 terminal (tmux) on the example data:
# the start screen's glyphs and colours, a drill-down into a hierarchy and
# back, a department choice, the command letters, the manual prompt, a
# run-time error, and a run on the demo data. Every run must give the
# terminal back as it found it.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib.sh"
: "${SOURCE_DIR:?SOURCE_DIR must name the source tree}"

navmenu="$BIN_DIR/navmenu"
[[ -x "$navmenu" ]] || fail "no $navmenu"
tempfile='TEMPFILE.$$$'

# A fresh copy of the example data and the menu started on it.
start_example() {  # name
    e2e_write_example "$E2E_WORK/$1.d"
    e2e_run "$1" "$E2E_WORK/$1.d" "$navmenu"
    e2e_wait_screen "$1" "NEWSGROUPS:"
}

expect_bytes() {  # file, printf format and arguments of the expected bytes
    [[ -e "$1" ]] || fail "no $(basename "$1")"
    cmp -s "$1" <(printf "$2" "${@:3}") || fail "$(basename "$1") differs: $(od -c "$1")"
}

expect_cells() {  # name, column, row, text
    local got
    got="$(e2e_cells "$1" "$2" "$3" "${#4}")"
    [[ "$got" == "$4" ]] || fail "at ($2, $3): expected [$4], got [$got]"
}

# Polls until the cells from (column, row) read `text`.
cells_are() { [[ "$(e2e_cells "$1" "$2" "$3" "${#4}")" == "$4" ]]; }
wait_cells() {  # name, column, row, text
    e2e_poll cells_are "$@" || expect_cells "$@"
}

expect_colour() {  # description, "FG BG", column row...
    local what="$1" want="$2" got
    shift 2
    while (($# >= 2)); do
        got="${E2E_COLOURS[$1,$2]:-39 49}"
        [[ "$got" == "$want" ]] || fail "$what at ($1, $2): colours $got, expected $want"
        shift 2
    done
}

# A run that handed a command off: status 0, the terminal as it was, the
# screen left blank.
expect_handoff() {  # name, printf format and arguments of TEMPFILE.$$$
    e2e_expect_status "$1" 0
    e2e_expect_tty_restored "$1"
    expect_bytes "$E2E_WORK/$1.d/$tempfile" "${@:2}"
    e2e_poll screen_blank "$1" || fail "the screen was not left clear"
}
# (tmux may show the last output a moment after the status is in.)
screen_blank() { [[ -z "$(e2e_screen "$1" | tr -d ' \n')" ]]; }

# --- the start screen: glyphs --------------------------------------------------

start_example start
expected_start=$(
    cat <<'SCREEN'
╔═══════════════════ NEWSGROUPS:═════════════════╦═════════TOPIC:═════════════╗
║ ---> comp*                                     ║                            ║
║      comp.text/                                ║                            ║
║      news.announce.newusers                    ║                            ║
║                                                ║                            ║
║                                                ║  Town Square               ║
║                                                ║                            ║
║                                                ║                            ║
║                                                ║                            ║
║                                                ║                            ║
║                                                ║                            ║
╚════════════════════════════════════════════════╩════════════════════════════╝
 DESCRIPTION: ENTIRE LIST OF COMPUTER GROUPS
╔═══════════════════ DEPARTMENTS:════════════════╦═════════HELP:══════════════╗
║      Library                                   ║[L]      -Launch Manually   ║
║      Post Office                               ║[TAB]    -Toggle News/Dept  ║
║                                                ║↑↓       -Select            ║
║                                                ║PgDn/PgUp-Next/Previous Page║
║                                                ║←        -Previous Directory║
║                                                ║[ENTER]  -Choose Entry      ║
║                                                ║[T]      -Main Topics Menu  ║
║                                                ║[F]      -File Box          ║
║                                                ║[M]      -Mailox            ║
║                                                ║[Q]      -Logout            ║
╚════════════════════════════════════════════════╩════════════════════════════╝
SCREEN
)
screen_is() { [[ "$(e2e_screen "$1")" == "$2" ]]; }
e2e_poll screen_is start "$expected_start" ||
    fail "start screen: $(diff <(echo "$expected_start") <(e2e_screen start))"
[[ "$(e2e_tmux display -p -t start '#{alternate_on}')" == 0 ]] || fail "drawn on the alternate screen"

# --- the start screen: colours -------------------------------------------------

e2e_colour_grid start
expect_colour "frame" "97 44" 1 1 20 1 50 1 79 1 1 2 50 2 79 2 50 11 1 12 50 12 79 12 \
    1 14 50 14 79 14 1 20 50 20 79 24 1 25 50 25 79 25
expect_colour "title" "30 47" 21 1 32 1 60 1 65 1 21 14 33 14 60 14 64 14
expect_colour "label of the description bar" "30 47" 1 13 13 13
expect_colour "description bar" "97 41" 14 13
expect_colour "yellow description" "93 41" 15 13 44 13
expect_colour "comp*" "93 40" 8 2 12 2
expect_colour "comp.text/" "32 40" 8 3 17 3
expect_colour "newsgroup" "97 40" 8 4 29 4
expect_colour "cursor marker" "97 40" 3 2 6 2
expect_colour "TOPIC box" "97 40" 53 6 63 6
expect_colour "department (no service word: light red)" "91 40" 8 15 18 16
expect_colour "legend key" "97 41" 51 15 53 15 51 17 52 17 51 24
expect_colour "legend text" "97 40" 60 15 75 15 60 24
expect_colour "column 80, never written" "39 49" 80 1 80 13 80 25
e2e_keys start q
expect_handoff start 'logout\r\n'
# Cleared in the terminal's own colours, for whatever runs next.
[[ "$(e2e_screen_colours start)" != *$'\e['* ]] || fail "the screen was left cleared in the menu's colours"

# --- ESC, then q a moment later: the q is a key of its own ---------------------

start_example escape
e2e_hex escape 1b
sleep 0.2
e2e_keys escape q
expect_handoff escape 'logout\r\n'

# --- TERM=xterm-256color in a tmux pane that does not say so ($TMUX unset, as
# over ssh): the frames whole ----------------------------------------------------

e2e_write_example "$E2E_WORK/untold.d"
e2e_run untold "$E2E_WORK/untold.d" env -u TMUX "$navmenu"
e2e_wait_screen untold "NEWSGROUPS:"
e2e_poll screen_is untold "$expected_start" ||
    fail "start screen without \$TMUX: $(diff <(echo "$expected_start") <(e2e_screen untold))"
e2e_keys untold q
expect_handoff untold 'logout\r\n'

# --- drill-down: sub-hierarchy, group listing, Left back, a newsgroup ------------

start_example drill
e2e_keys drill Enter
e2e_wait_screen drill "comp.security"
expect_cells drill 1 2 "║ ---> comp.ai/                                  ║"
expect_cells drill 1 3 "║      comp.security                             ║"
expect_cells drill 1 4 "║      comp.text/                                ║"
expect_cells drill 1 5 "║                                                ║"
expect_cells drill 1 13 " DESCRIPTION: DIRECTORY"
e2e_colour_grid drill
expect_colour "directory line" "32 40" 8 2 15 2 8 4 17 4
expect_colour "newsgroup" "97 40" 8 3 20 3
expect_colour "DIRECTORY description" "32 41" 15 13 23 13
e2e_keys drill Down Down
wait_cells drill 3 4 "--->"
expect_cells drill 3 2 "    "
e2e_keys drill Enter
e2e_wait_screen drill "comp.text.misc"
expect_cells drill 1 2 "║ ---> comp.text                                 ║"
expect_cells drill 1 3 "║      comp.text.misc                            ║"
expect_cells drill 1 4 "║                                                ║"
expect_cells drill 1 13 " DESCRIPTION: Text processing "
e2e_keys drill Left  # back to the sub-hierarchy, on the line that opened the listing
e2e_wait_screen drill "comp.security"
expect_cells drill 1 4 "║ ---> comp.text/"
expect_cells drill 1 2 "║      comp.ai/"
e2e_keys drill Left  # back to the use list, first topic
e2e_wait_screen drill "news.announce.newusers"
expect_cells drill 1 2 "║ ---> comp*"
e2e_keys drill Down Down
wait_cells drill 1 13 " DESCRIPTION: Read this first"
e2e_keys drill Enter
expect_handoff drill 'trn news.announce.newusers\r\n'

# --- a department, back, again, and an entry chosen ------------------------------

start_example dept
e2e_keys dept Tab
wait_cells dept 1 15 "║ ---> Library"
expect_cells dept 1 13 " DESCRIPTION: Books, catalogues and reading rooms "
e2e_keys dept Enter
e2e_wait_screen dept "Dpt. : Library"
expect_cells dept 1 14 "Dpt. : Library═════"
expect_cells dept 1 15 "║ ---> gopher                                    ║"
expect_cells dept 1 16 "║      lynx                                      ║"
expect_cells dept 1 17 "║                                                ║"
expect_cells dept 1 13 " DESCRIPTION: Library catalogue by subject "
e2e_colour_grid dept
expect_colour "department title" "31 47" 1 14 14 14
expect_colour "gopher entry" "96 40" 8 15 13 15
expect_colour "lynx entry" "35 40" 8 16 11 16
e2e_keys dept Left
e2e_wait_screen dept "DEPARTMENTS:"
expect_cells dept 1 15 "║ ---> Library"
e2e_keys dept Enter
e2e_wait_screen dept "Dpt. : Library"
e2e_keys dept Down
wait_cells dept 1 13 " DESCRIPTION: Reading room of the library "
e2e_keys dept Enter
expect_handoff dept 'lynx\r\n'

# --- the command letters, upper case ignored ----------------------------------------

for case in 't:MAIN MENU' 'f:LOCAL' 'm:mail' 'q:logout'; do
    letter="${case%%:*}"
    start_example "letter-$letter"
    # In the department pane the same letters act; the capital first does nothing.
    [[ "$letter" == [fq] ]] && e2e_keys "letter-$letter" Tab
    e2e_keys "letter-$letter" "${letter^^}" TLFMQ
    # Nothing shows that they were read: a Down after them shows on the bar
    # once every key before it has been acted on (or the menu has ended).
    bar="Text processing"
    [[ "$letter" == [fq] ]] && bar="Your letters"
    e2e_keys "letter-$letter" Down
    e2e_poll eval '[[ -e "$E2E_WORK/letter-$letter.status" ]] || e2e_screen_has "letter-$letter" "$bar"'
    [[ -e "$E2E_WORK/letter-$letter.status" ]] && fail "an upper-case letter ended the menu"
    e2e_screen_has "letter-$letter" "$bar" || fail "Down after the capitals did not show \"$bar\""
    e2e_keys "letter-$letter" "$letter"
    expect_handoff "letter-$letter" "${case#*:}\\r\\n"
done

# --- the manual prompt -----------------------------------------------------------

start_example manual
e2e_keys manual l
e2e_wait_screen manual "enter Unix command:"
[[ "$(e2e_screen manual)" == "enter Unix command:" ]] ||
    fail "the prompt screen is not clear: $(e2e_screen manual)"
[[ "$(e2e_cursor manual)" == "1 2" ]] || fail "cursor at $(e2e_cursor manual), not (1, 2)"
e2e_keys manual -l "ftpx"
e2e_keys manual BSpace
e2e_keys manual -l " ftp.example.org"
wait_cells manual 1 2 "ftp ftp.example.org "
expect_cells manual 1 1 "enter Unix command:     "  # the typed text is not on row 1
e2e_keys manual Enter
expect_handoff manual 'ftp ftp.example.org\r\ncd .%45sN:anonymous\r\n' ''

# Of 70 characters typed the prompt takes (and shows) 60: what shows is what
# is handed off; no "ftp " gives one line.
start_example long
e2e_keys long l
e2e_wait_screen long "enter Unix command:"
long_line="$(printf 'echo %065d' 0)"
e2e_keys long -l "$long_line"
e2e_wait_screen long "${long_line:0:60}"
[[ "$(e2e_row long 2)" == "${long_line:0:60}" ]] || fail "long: shown [$(e2e_row long 2)]"
e2e_keys long Enter
expect_handoff long "${long_line:0:60}\\r\\n"

# --- a run-time error: READER.$$$ missing --------------------------------------

e2e_write_example "$E2E_WORK/error.d"
rm "$E2E_WORK/error.d/READER.\$\$\$"
e2e_run error "$E2E_WORK/error.d" "$navmenu"
e2e_expect_status error 2
e2e_expect_tty_restored error
e2e_wait_screen error 'Runtime error 002 at openRead READER.$$$.'
[[ -e "$E2E_WORK/error.d/$tempfile" ]] && fail "a run-time error wrote $tempfile"
[[ "$(ls -A "$E2E_WORK/error.d")" == $'CURROOM.$$$\nGEN1\nsample.txt' ]] ||
    fail "a run-time error left files behind: $(ls -A "$E2E_WORK/error.d")"

# --- the demo data: a real-sized listing, an ftp entry with its second line ------------

mkdir -p "$E2E_WORK/demo.d"
cp "$SOURCE_DIR"/data/demo/* "$E2E_WORK/demo.d/"
printf ' University\r\n' >"$E2E_WORK/demo.d/CURROOM.\$\$\$"
e2e_run demo "$E2E_WORK/demo.d" "$navmenu"
e2e_wait_screen demo "NEWSGROUPS:"
expect_cells demo 53 6 "University "
expect_cells demo 1 2 "║ ---> comp*"
e2e_keys demo Enter
wait_cells demo 1 2 "║ ---> comp."
news_page() { e2e_screen demo | sed -n 2,11p; }
page_is() { [[ "$(news_page)" == "$1" ]]; }
first_page="$(news_page)"
e2e_keys demo NPage
e2e_poll eval '! page_is "$first_page"' || fail "Page Down did not turn the page"
expect_cells demo 1 2 "║ ---> comp."
e2e_keys demo PPage
e2e_poll page_is "$first_page" || fail "Page Up did not come back to the first page"
e2e_keys demo Left
e2e_wait_screen demo "comp.lang/"
e2e_keys demo Tab Down
wait_cells demo 1 16 "║ ---> Software Archive"
e2e_keys demo Enter
e2e_wait_screen demo "Dpt. : Software Archive"
expect_cells demo 1 13 " DESCRIPTION: cd /pub/gnu "
e2e_keys demo Enter
expect_handoff demo 'ftp ftp.example.org\r\ncd /pub/gnu%38sN:anonymous\r\n' ''

echo "navmenu e2e: all checks passed"
