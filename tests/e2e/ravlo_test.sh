#!/usr/bin/env bash
# The launcher in front of the local shell, in tmux at 80x25: the loop around
# the real navmenu, the command lines the shell received (byte for byte), the
# main menu and CURROOM.$$$, the file box and the pager, the ftp login against
# a real FTP server, the one-line reports, and every way out (logout, Ctrl-C
# in each state, SIGTERM, SIGHUP) with the terminal as it was and no child
# left running.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/hosts.sh"

ravlo="$BIN_DIR/ravlo"
[[ -x "$ravlo" ]] || fail "no $ravlo"
export ASAN_OPTIONS=detect_leaks=0

# Programs the menu's entries name, standing in for the real services.
fakes="$E2E_WORK/bin"
mkdir -p "$fakes"
printf '#!/bin/sh\necho "gopher ran in $(pwd)"\n' >"$fakes/gopher"
printf '#!/bin/sh\nexit 5\n' >"$fakes/lynx"
printf '#!/bin/sh\nprintf "pager: %%s\\n" "$1" >>%q\necho "PAGER SHOWS $(cat "$1")"\nread answer\n' \
    "$E2E_WORK/pager.args" >"$fakes/pager"
chmod +x "$fakes"/*
received="$E2E_WORK/shell.received"
recorder=$(host_recorder "$received")

# A data directory of its own for case NAME, the example data without CURROOM.$$$.
data_for() {
    e2e_write_example "$E2E_WORK/$1.d"
    rm "$E2E_WORK/$1.d/CURROOM.\$\$\$"
    printf 'jdoe\r\njdoe@example.net\r\n5551234\r\n8N1\r\nc:\\ravlo\r\n' >"$E2E_WORK/$1.d/YOURINFO.\$\$\$"
}

start() {  # name [ravlo arguments]
    local name="$1"
    shift
    [[ -d "$E2E_WORK/$name.d" ]] || data_for "$name"
    e2e_run "$name" "$E2E_WORK/$name.d" env PATH="$fakes:$PATH" SHELL="$recorder" PAGER=pager \
        "$ravlo" --local "$@"
    e2e_wait_screen "$name" "NEWSGROUPS:"
    PANE_SESSION[$name]=$(ps -o sid= -p "$(e2e_pid "$name")" | tr -d ' ')
}
declare -A PANE_SESSION=()

# The command lines the shell has received, NUL-separated, shown with od
# (waited for: the recorder may have opened the file and not yet written).
received_is() { cmp -s "$received" <(printf "$1"); }
expect_received() {  # printf format of the bytes
    e2e_poll received_is "$1" ||
        fail "the shell received $(od -c "$received" 2>&1), expected $(printf "$1" | od -c)"
}

# The menu drawn again (the old one may still be on the screen meanwhile).
expect_menu_back() {
    e2e_wait_gone "$1" "Press a key."
    e2e_wait_screen "$1" "NEWSGROUPS:"
}

expect_clean_end() {  # name status
    e2e_expect_status "$1" "$2"
    e2e_expect_tty_restored "$1"
    local left
    left=$(host_left_in_session "${PANE_SESSION[$1]}")
    [[ -z "$left" ]] || fail "$1 left running: $left"
}

room_file() { od -c "$E2E_WORK/$1.d/CURROOM.\$\$\$" | head -2; }

# --- the loop: a chosen entry runs, the menu comes back ---------------------

start loop
e2e_row loop 6 | grep -q "Town Square" || fail "first start: not in the first room"
cmp -s "$E2E_WORK/loop.d/CURROOM.\$\$\$" <(printf ' Town Square\r\n') ||
    fail "CURROOM.\$\$\$ on the first start: $(room_file loop)"
e2e_keys loop Tab Enter
e2e_wait_screen loop "Dpt. : Library"
e2e_keys loop Enter
e2e_wait_file "$received"
# A command that went well says so on one line below what it wrote, and the
# menu waits for a key.
said='ravlo: "gopher" ended. Press a key.'
e2e_wait_screen loop "$said"
sleep 0.3  # and stays: the menu is not back before the key
screen=$(e2e_screen loop)
ran_row=$(grep -n -m1 '^gopher ran in ' <<<"$screen" | cut -d: -f1)
said_row=$(grep -n -x -F "$said" <<<"$screen" | cut -d: -f1)
[[ -n "$ran_row" && -n "$said_row" && $ran_row -lt $said_row ]] ||
    fail "after gopher: its output and then the line \"$said\" were not on the screen"
e2e_keys loop x
expect_menu_back loop
expect_received 'gopher\0'
# A command that fails says so on one line and waits for a key.
e2e_keys loop Tab Enter
e2e_wait_screen loop "Dpt. : Library"
e2e_keys loop Down Enter
e2e_wait_screen loop 'ravlo: "lynx" ended with status 5. Press a key.'
e2e_keys loop x
expect_menu_back loop
e2e_keys loop l
e2e_wait_screen loop "enter Unix command:"
e2e_keys loop -l "nosuch --flag 'a b'"
e2e_keys loop Enter
e2e_wait_screen loop ": command not found. Press a key."
e2e_keys loop Enter
expect_menu_back loop
expect_received 'gopher\0lynx\0nosuch --flag '"'"'a b'"'"'\0'
e2e_keys loop q
expect_clean_end loop 0

# --- the main menu: the room chosen is the one navmenu shows, kept for the next run ---

start rooms
e2e_keys rooms t
e2e_wait_screen rooms "MAIN MENU:"
e2e_screen rooms | grep -q -- "---> Town Square" || fail "main menu: cursor not on the current room"
e2e_keys rooms Down Enter
expect_menu_back rooms
e2e_row rooms 6 | grep -q "Harbour" || fail "after choosing Harbour, navmenu shows: $(e2e_row rooms 6)"
cmp -s "$E2E_WORK/rooms.d/CURROOM.\$\$\$" <(printf ' Harbour\r\n') || fail "CURROOM.\$\$\$: $(room_file rooms)"
e2e_keys rooms t
e2e_wait_screen rooms "MAIN MENU:"
e2e_keys rooms Escape
expect_menu_back rooms
e2e_row rooms 6 | grep -q "Harbour" || fail "ESC in the main menu changed the room"
e2e_keys rooms t
e2e_wait_screen rooms "MAIN MENU:"
e2e_keys rooms q
expect_clean_end rooms 0
e2e_run rooms-again "$E2E_WORK/rooms.d" "$ravlo" --local
e2e_wait_screen rooms-again "NEWSGROUPS:"
e2e_row rooms-again 6 | grep -q "Harbour" || fail "the next run did not keep the room: $(e2e_row rooms-again 6)"
e2e_keys rooms-again q
e2e_expect_status rooms-again 0

# --- the file box and the pager ------------------------------------------------

data_for box
mkdir -p "$E2E_WORK/box.d/downloads"
printf 'tide table\n' >"$E2E_WORK/box.d/downloads/tides.txt"
start box
e2e_keys box f
e2e_wait_screen box "FILE BOX:"
e2e_screen box | grep -q -- "---> tides.txt .* 11  " || fail "file box: tides.txt not listed with its size"
e2e_keys box Enter
e2e_wait_screen box "PAGER SHOWS tide table"
e2e_keys box Enter
e2e_wait_screen box "FILE BOX:"
[[ "$(cat "$E2E_WORK/pager.args")" == "pager: $E2E_WORK/box.d/downloads/tides.txt" ]] ||
    fail "the pager was given: $(cat "$E2E_WORK/pager.args")"
e2e_keys box d
e2e_wait_screen box "Delete tides.txt? (y/n)"
e2e_keys box y
e2e_wait_screen box "No files received yet."
[[ ! -e "$E2E_WORK/box.d/downloads/tides.txt" ]] || fail "d y did not delete the file"
e2e_keys box Left
expect_menu_back box
e2e_keys box q
expect_clean_end box 0

# Without PAGER, less or more, the file box says so and goes on.
printf 'tide table\n' >"$E2E_WORK/box.d/downloads/tides.txt"
e2e_run box-nopager "$E2E_WORK/box.d" env -u PAGER PATH="$fakes" "$ravlo" --local
e2e_wait_screen box-nopager "NEWSGROUPS:"
e2e_keys box-nopager f
e2e_wait_screen box-nopager "FILE BOX:"
e2e_keys box-nopager Enter
e2e_wait_screen box-nopager "No pager: set PAGER, or install less or more."
e2e_keys box-nopager Escape
e2e_wait_screen box-nopager "NEWSGROUPS:"
e2e_keys box-nopager q
e2e_expect_status box-nopager 0
e2e_expect_tty_restored box-nopager

# --- ftp: logged in as anonymous with the e-mail address, in the offered directory ---

host_start_ftp
data_for ftp
blanks24=$(printf '%24s' '')
blanks25=$(printf '%25s' '')
printf '%s\r\n' ' Harbour' '  -Harbour Office' "${blanks24}ftp 127.0.0.1 $FTP_PORT" \
    "${blanks25}$(printf '%-49s' 'cd /pub/charts')N:anonymous" '    offers: Charts of the bay' \
    '+++' 'beginuse' 'comp* ENTIRE LIST OF COMPUTER GROUPS' 'end.' >"$E2E_WORK/ftp.d/sample.txt"
start ftp
e2e_keys ftp Tab Enter
e2e_wait_screen ftp "Dpt. : Harbour Office"
e2e_keys ftp Enter
e2e_wait_screen ftp '"/pub/charts" is the current directory'
e2e_wait_screen ftp "ftp> "
e2e_keys ftp -l "get tides.txt"
e2e_keys ftp Enter
e2e_wait_screen ftp "226 "
e2e_keys ftp C-c  # the user's Ctrl-C is ftp's, not ravlo's: ftp goes on
e2e_wait_screen ftp "ftp> "
e2e_keys ftp -l quit
e2e_keys ftp Enter
# The shell around ftp may report the Ctrl-C it saw once ftp has ended.
e2e_poll e2e_screen_has ftp "Press a key." || e2e_poll e2e_screen_has ftp "NEWSGROUPS:" ||
    fail "ftp did not end"
e2e_screen_has ftp "Press a key." && e2e_keys ftp Enter
expect_menu_back ftp
grep -qx 'USER anonymous' "$E2E_WORK/ftp.received" &&
    grep -qx 'PASS jdoe@example.net' "$E2E_WORK/ftp.received" &&
    grep -qx 'CWD /pub/charts' "$E2E_WORK/ftp.received" ||
    fail "the FTP server received: $(cat "$E2E_WORK/ftp.received")"
cmp -s "$E2E_WORK/ftp.d/downloads/tides.txt" "$E2E_WORK/ftp-tree/pub/charts/tides.txt" ||
    fail "the file fetched did not land in the downloads folder"
expect_received 'gopher\0lynx\0nosuch --flag '"'"'a b'"'"'\0'"ftp 127.0.0.1 $FTP_PORT"'\0'
# Without YOURINFO.$$$ there is no password to give: only ftp fails.
rm "$E2E_WORK/ftp.d/YOURINFO.\$\$\$"
e2e_keys ftp Tab Enter
e2e_wait_screen ftp "Dpt. : Harbour Office"
e2e_keys ftp Enter
e2e_wait_screen ftp "run ravlo --setup. Press a key."
e2e_keys ftp Enter
expect_menu_back ftp
e2e_keys ftp q
expect_clean_end ftp 0
# SIGTERM in the ftp session: ftp, on ravlo's pseudo-terminal, ends first.
data_for ftp-term
cp "$E2E_WORK/ftp.d/sample.txt" "$E2E_WORK/ftp-term.d/"
start ftp-term
e2e_keys ftp-term Tab Enter
e2e_wait_screen ftp-term "Dpt. : Harbour Office"
e2e_keys ftp-term Enter
e2e_wait_screen ftp-term '"/pub/charts" is the current directory'
kill -TERM "$(e2e_pid ftp-term)"
expect_clean_end ftp-term 143
e2e_poll eval '! pgrep -f "ftp 127.0.0.1 $FTP_PORT" >/dev/null' || fail "SIGTERM left ftp running"

# --- the README's profile line: a login starts in the menu, logging out ends it ---

: "${SOURCE_DIR:?SOURCE_DIR must name the source tree}"
profile_line=$(sed -n 's/^    \(\[ -t 0 \] && .*ravlo --local.*\)$/\1/p' "$SOURCE_DIR/README.md")
[[ -n "$profile_line" ]] || fail "no profile line in README.md"
data_for login
# /etc/profile sets PATH anew for a login: the profile puts ravlo's directory on it.
printf '%s\n' "PATH=$(printf '%q' "$BIN_DIR"):\$PATH" "$profile_line" >"$E2E_WORK/login.d/.profile"
e2e_run login "$E2E_WORK/login.d" env HOME="$E2E_WORK/login.d" sh -l
e2e_wait_screen login "NEWSGROUPS:"
e2e_keys login q
e2e_expect_status login 0
e2e_expect_tty_restored login
# A shell started from the menu reads the profile again, and starts no second menu.
e2e_run login-nested "$E2E_WORK/login.d" env HOME="$E2E_WORK/login.d" RAVLO_SESSION=local sh -l
e2e_keys login-nested 'echo "still the shell: $RAVLO_SESSION"' Enter
e2e_wait_screen login-nested "still the shell: local"
e2e_keys login-nested 'exit 3' Enter
e2e_expect_status login-nested 3

# --- what navmenu hands off, when it is odd; navmenu missing --------------------

# A stand-in for navmenu beside a copy of ravlo: each run hands off the next
# odd case, the last "logout".
odd="$E2E_WORK/odd"
mkdir -p "$odd"
cp "$ravlo" "$odd/ravlo"
printf '%s\n' '#!/bin/sh' 'n=$(($(cat runs 2>/dev/null || echo 0) + 1)); echo $n >runs' \
    'case $n in' \
    '1) ;;' \
    "2) printf '\\r\\n' >'TEMPFILE.\$\$\$' ;;" \
    "3) printf 'echo one\\necho two\\r\\n' >'TEMPFILE.\$\$\$' ;;" \
    "4) printf '%0300d\\r\\n' 0 >'TEMPFILE.\$\$\$' ;;" \
    "5) echo 'Runtime error 002 at openRead READER.\$\$\$.'; exit 2 ;;" \
    "*) printf 'logout\\r\\n' >'TEMPFILE.\$\$\$' ;;" \
    'esac' >"$odd/navmenu"
chmod +x "$odd/navmenu"
data_for odd
: >"$received"
e2e_run odd "$E2E_WORK/odd.d" env SHELL="$recorder" "$odd/ravlo" --local
for said in "navmenu handed off no command (no TEMPFILE.\$\$\$). Press a key." \
    "the command line is empty; nothing ran. Press a key." \
    "\"echo one\" ended. Press a key." \
    "command line over 255 characters; nothing ran. Press a key." \
    "navmenu ended with run-time error 2 (see above). Press a key."; do
    e2e_wait_screen odd "ravlo: $said"
    e2e_keys odd Enter
done
e2e_expect_status odd 0
e2e_expect_tty_restored odd
expect_received 'echo one\0'
e2e_screen odd | grep -q '^one' || fail "the command's first line did not run"
! e2e_screen odd | grep -q '^two' || fail "what followed the command's line end ran"

rm "$odd/navmenu"
data_for missing
e2e_run missing "$E2E_WORK/missing.d" env PATH=/usr/bin:/bin "$odd/ravlo" --local
e2e_wait_screen missing "ravlo: navmenu was found neither beside ravlo nor on PATH"
e2e_expect_status missing 1
e2e_expect_tty_restored missing

# --- Ctrl-C, SIGTERM and SIGHUP in every state ---------------------------------

# In navmenu: it says how navmenu ended; a key goes on, Ctrl-C there ends ravlo.
start break
e2e_keys break C-c
e2e_wait_screen break "navmenu was interrupted; Ctrl-C again leaves ravlo. Press a key."
e2e_keys break Enter
expect_menu_back break
e2e_keys break C-c
e2e_wait_screen break "Ctrl-C again leaves ravlo"
e2e_keys break C-c
expect_clean_end break 255

# While a command runs: the command's Ctrl-C; the menu comes back.
start running
e2e_keys running l
e2e_wait_screen running "enter Unix command:"
e2e_keys running -l "sleep 31.$$"
e2e_keys running Enter
e2e_poll pgrep -f "sleep 31.$$" >/dev/null || fail "sleep did not start"
# Ctrl-Z stops the command; with no shell's job control above ravlo to wake
# it, the command goes on at once and nothing hangs.
e2e_keys running C-z
sleep 0.3
[[ "$(ps -o stat= -p "$(pgrep -f "sleep 31.$$")")" != T* ]] || fail "Ctrl-Z left the command stopped"
e2e_keys running C-c
e2e_wait_screen running "was interrupted (Ctrl-C"
e2e_keys running Enter
expect_menu_back running
e2e_keys running q
expect_clean_end running 0

# Ctrl-C in the main menu and in the file box end ravlo at once.
for state in t:MAIN f:FILE; do
    start "in-${state#*:}"
    e2e_keys "in-${state#*:}" "${state%%:*}"
    e2e_wait_screen "in-${state#*:}" "${state#*:}"
    e2e_keys "in-${state#*:}" C-c
    expect_clean_end "in-${state#*:}" 255
done

# SIGTERM and SIGHUP: in navmenu, in a command, in the main menu; in each,
# what runs is ended first.
for signal in TERM HUP; do
    status=$([[ $signal == TERM ]] && echo 143 || echo 129)
    start "$signal-menu"
    kill -s "$signal" "$(e2e_pid "$signal-menu")"
    expect_clean_end "$signal-menu" "$status"

    start "$signal-command"
    e2e_keys "$signal-command" l
    e2e_wait_screen "$signal-command" "enter Unix command:"
    e2e_keys "$signal-command" -l "sleep 32.$$"
    e2e_keys "$signal-command" Enter
    e2e_poll pgrep -f "sleep 32.$$" >/dev/null || fail "sleep did not start"
    kill -s "$signal" "$(e2e_pid "$signal-command")"
    expect_clean_end "$signal-command" "$status"
    e2e_poll eval "! pgrep -f 'sleep 32.$$' >/dev/null" || fail "SIG$signal left the command running"

    start "$signal-main"
    e2e_keys "$signal-main" t
    e2e_wait_screen "$signal-main" "MAIN MENU:"
    kill -s "$signal" "$(e2e_pid "$signal-main")"
    expect_clean_end "$signal-main" "$status"
done

echo "ravlo e2e: all checks passed"
