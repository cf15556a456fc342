#!/usr/bin/env bash
# For screen readers and terminals that cannot place the cursor, end to end
# in tmux: after each key the terminal's cursor rests on the selected line
# (navmenu, ravlo's main menu); on TERM=dumb ravlo's menus and setup's
# questions come as plain lines without one escape sequence, and ravlo
# --plain gives the same lines on any terminal while the commands it runs
# keep the terminal's own type.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib.sh"

navmenu="$BIN_DIR/navmenu"
ravlo="$BIN_DIR/ravlo"
setup="$BIN_DIR/setup"
for program in "$navmenu" "$ravlo" "$setup"; do [[ -x "$program" ]] || fail "no $program"; done
export ASAN_OPTIONS=detect_leaks=0

cursor_is() { [[ "$(e2e_cursor "$1")" == "$2" ]]; }
expect_cursor() {  # name, "COLUMN ROW", what was pressed
    e2e_poll cursor_is "$1" "$2" || fail "after $3 the cursor is at $(e2e_cursor "$1"), not $2"
}
no_escapes() {  # name: what the terminal received holds no ESC
    [[ -e "$E2E_WORK/$1.wire" ]] || fail "$1: nothing recorded"
    if grep -q $'\e' "$E2E_WORK/$1.wire"; then
        fail "$1: an escape sequence in $(od -c "$E2E_WORK/$1.wire" | grep -m1 '033')"
    fi
}
type_line() {  # name, text, and the text then waited for on the screen
    e2e_keys "$1" -l "$2"
    e2e_keys "$1" Enter
    e2e_wait_screen "$1" "$3"
}
data_for() {  # name
    e2e_write_example "$E2E_WORK/$1.d"
    printf 'jdoe\r\njdoe@example.net\r\n5551234\r\n8N1\r\nc:\\ravlo\r\n' >"$E2E_WORK/$1.d/YOURINFO.\$\$\$"
}

# --- the cursor follows the choice: navmenu -----------------------------------

e2e_write_example "$E2E_WORK/walk.d"
e2e_run walk "$E2E_WORK/walk.d" "$navmenu"
e2e_wait_screen walk "NEWSGROUPS:"
expect_cursor walk "8 2" "the start"
step() {  # key, text then on the screen, "COLUMN ROW"
    e2e_keys walk "$1"
    e2e_wait_screen walk "$2"
    expect_cursor walk "$3" "$1"
}
step Down "Text processing" "8 3"
step PgDn "Text processing" "8 3"
step Tab "Books, catalogues" "8 15"
step Down "Your letters" "8 16"
step Enter "Dpt. : Post Office" "8 15"
step Left " DEPARTMENTS:" "8 16"
step Tab "Text processing" "8 3"
step Up "ENTIRE LIST OF" "8 2"
step Enter "comp.security" "8 2"
step Down "comp.security" "8 3"
step Left "news.announce.newusers" "8 2"
e2e_keys walk q
e2e_expect_status walk 0

# --- the cursor follows the choice: ravlo's main menu ---------------------------

data_for rooms
e2e_run rooms "$E2E_WORK/rooms.d" "$ravlo" --local
e2e_wait_screen rooms "NEWSGROUPS:"
e2e_keys rooms t
e2e_wait_screen rooms "MAIN MENU:"
expect_cursor rooms "8 3" "t"
e2e_keys rooms Down
expect_cursor rooms "8 4" "Down"
e2e_keys rooms Down
expect_cursor rooms "8 5" "Down"
e2e_keys rooms Escape
e2e_wait_screen rooms "NEWSGROUPS:"
e2e_keys rooms q
e2e_expect_status rooms 0

# --- TERM=dumb: ravlo's plain menus, the same hand-off ------------------------

fakes="$E2E_WORK/bin"
mkdir -p "$fakes"
printf '#!/bin/sh\necho "gopher ran with TERM=$TERM"\n' >"$fakes/gopher"
chmod +x "$fakes/gopher"

data_for dumb
E2E_TERM=dumb e2e_run_recorded dumb "$E2E_WORK/dumb.d" env PATH="$fakes:$PATH" "$ravlo" --local
e2e_wait_screen dumb "NEWSGROUPS of Town Square, page 1 of 1:"
e2e_wait_screen dumb "3. news.announce.newusers  Read this first"
type_line dumb d "1. Library  Books, catalogues and reading rooms"
type_line dumb t "MAIN MENU, page 1 of 1:"
type_line dumb 2 "NEWSGROUPS of Harbour"
type_line dumb d "1. Library  Branch library at the harbour"
e2e_keys dumb -l q
e2e_keys dumb Enter
e2e_expect_status dumb 0
e2e_expect_tty_restored dumb
no_escapes dumb

# --- TERM=dumb: a data file's control codes never reach the terminal as such --

e2e_write_example "$E2E_WORK/codes.d"
sed -i 's/^comp.text\/ Text processing/comp.text\/ Text \x01\x1b[2J\x82/' "$E2E_WORK/codes.d/sample.txt"
E2E_TERM=dumb e2e_run_recorded codes "$E2E_WORK/codes.d" "$navmenu"
e2e_wait_screen codes "2. comp.text/  Text ☺←[2Jé"
e2e_keys codes -l q
e2e_keys codes Enter
e2e_expect_status codes 0
no_escapes codes
if LC_ALL=C grep -q $'[\x01-\x09\x0b\x0c\x0e-\x1f\x7f]' "$E2E_WORK/codes.wire"; then
    fail "codes: a control byte on the wire: $(od -c "$E2E_WORK/codes.wire" | head -5)"
fi

# --- ravlo --plain on a terminal that can place the cursor ---------------------

data_for plain
e2e_run_recorded plain "$E2E_WORK/plain.d" env PATH="$fakes:$PATH" SHELL=/bin/sh "$ravlo" --plain --local
e2e_wait_screen plain "NEWSGROUPS of Town Square, page 1 of 1:"
type_line plain d "DEPARTMENTS of Town Square"
type_line plain 1 "Dpt. : Library"
type_line plain 1 "gopher ran with TERM=xterm-256color"
e2e_wait_screen plain '"gopher" ended. Press a key.'
e2e_keys plain Enter
e2e_wait_screen plain "Choose (1-3"
e2e_keys plain -l q
e2e_keys plain Enter
e2e_expect_status plain 0
e2e_expect_tty_restored plain
no_escapes plain

# --- TERM=dumb: setup asks its questions on plain lines --------------------------

mkdir -p "$E2E_WORK/setup.d"
E2E_TERM=dumb e2e_run_recorded setup "$E2E_WORK/setup.d" "$setup"
e2e_wait_screen setup "your user i.d. would be jdoe)"
type_line setup jdoe "Now type your full e-mail address"
type_line setup jdoe@example.net "telephone number"
type_line setup 5551234 " 2 - 7E1"
type_line setup 2 "2 - trn"
type_line setup "" "PLEASE ENTER THE PATHNAME"
type_line setup 'c:\ravlo' "<baudrate> = 300"
e2e_expect_status setup 0
e2e_expect_tty_restored setup
no_escapes setup
cmp -s "$E2E_WORK/setup.d/YOURINFO.\$\$\$" <(printf 'jdoe\r\njdoe@example.net\r\n5551234\r\n7E1\r\nc:\\ravlo\r\n') ||
    fail "YOURINFO.\$\$\$: $(od -c "$E2E_WORK/setup.d/YOURINFO.\$\$\$")"
cmp -s "$E2E_WORK/setup.d/READER.\$\$\$" <(printf 'rn\r\n') ||
    fail "READER.\$\$\$: $(od -c "$E2E_WORK/setup.d/READER.\$\$\$")"

echo "access: all passed"
