#!/usr/bin/env bash
# ravlo over a dial-up line, in tmux at 80x25 (linesupport.sh): the main path
# from setup's answers to the hang-up, a ZMODEM send into the file box, 7E1,
# the line lost during a command and in the menu, a modem that ignores DTR,
# and a hang-up and Ctrl-C while dialing and while connected; each with its
# message, the terminal as it was, no lock file and no process left.
source "$(dirname "$0")/linesupport.sh"

# --- the main path: dial, login, menu, a telnet entry, the menu key, logout ---

data_for main 1
modem_start main
line_start main 2400
e2e_wait_screen main "CONNECT 2400"
e2e_wait_screen main "NEWSGROUPS:"
expect_host main 'jdoe\r'
e2e_keys main Tab Enter
e2e_wait_screen main "Dpt. : Catalogues"
e2e_keys main Enter
e2e_wait_screen main "Connected to library.example.net."
expect_host main 'jdoe\rtelnet library.example.net\r'
e2e_keys main C-]
e2e_command_ended main
e2e_keys main q
e2e_wait_screen main "Hung up."
expect_clean_end main 0
expect_host main 'jdoe\rtelnet library.example.net\rlogout\r'

# --- a ZMODEM send from the host lands in the file box -------------------------

data_for zmodem 1
modem_start zmodem
line_start zmodem 115200
e2e_wait_screen zmodem "NEWSGROUPS:"
e2e_keys zmodem l
e2e_wait_screen zmodem "enter Unix command:"
e2e_keys zmodem -l "sz tides.bin"
e2e_keys zmodem Enter
e2e_wait_screen zmodem "ravlo: ZMODEM transfer complete"
e2e_command_ended zmodem
cmp -s "$hosthome/tides.bin" "$E2E_WORK/zmodem.d/downloads/tides.bin" ||
    fail "zmodem: the file box holds $(ls -l "$E2E_WORK/zmodem.d/downloads" 2>&1)"
e2e_keys zmodem q
expect_clean_end zmodem 0

# --- 7E1: parity on the wire both ways, clean text on the terminal and the host

data_for seven 2
modem_start seven
e2e_run_recorded seven "$E2E_WORK/seven.d" env RAVLO_PORT1="$E2E_WORK/seven.port" "$ravlo" 1 4800
PANE_SESSION[seven]=$(ps -o sid= -p "$(e2e_pid seven)" | tr -d ' ')
e2e_wait_screen seven "NEWSGROUPS:"
expect_host seven 'jdoe\r'
grep -qF "The test host (line 7E1)" "$E2E_WORK/seven.wire" || fail "seven: the modem did not see 7E1"
grep -qF "host login: jdoe" "$E2E_WORK/seven.wire" || fail "seven: the login is not shown clean"
# A binary transfer cannot cross seven bits: refused, nothing half-received.
e2e_keys seven l
e2e_wait_screen seven "enter Unix command:"
e2e_keys seven -l "sz tides.bin"
e2e_keys seven Enter
e2e_wait_screen seven "ZMODEM transfer refused: it needs an 8N1 line"
e2e_command_ended seven
[[ -z "$(ls -A "$E2E_WORK/seven.d/downloads" 2>/dev/null)" ]] || fail "seven: a file came over 7E1"
e2e_keys seven q
expect_clean_end seven 0

# --- the line lost during a command --------------------------------------------

data_for lost 1
modem_start lost
line_start lost 115200
e2e_wait_screen lost "NEWSGROUPS:"
e2e_keys lost l
e2e_wait_screen lost "enter Unix command:"
e2e_keys lost -l "sleep 30"
e2e_keys lost Enter
expect_host lost 'jdoe\rsleep 30\r'
kill -USR1 "${MODEM_PID[lost]}"
e2e_wait_screen lost "ravlo: the connection was lost (no carrier). Press a key."
! holds_lock lost || fail "lost: the lock stayed while the message waits"
e2e_keys lost x
expect_clean_end lost 1

# ... and while the menu is up: the menu goes, the same line, the lock at once.
data_for lostmenu 1
modem_start lostmenu
line_start lostmenu 115200
e2e_wait_screen lostmenu "NEWSGROUPS:"
kill -USR1 "${MODEM_PID[lostmenu]}"
e2e_wait_screen lostmenu "ravlo: the connection was lost (no carrier). Press a key."
! holds_lock lostmenu || fail "lostmenu: the lock stayed while the message waits"
e2e_keys lostmenu x
expect_clean_end lostmenu 1

# --- signals and Ctrl-C while dialing and while connected ----------------------

data_for hupdial 1
modem_start hupdial --dial silent
line_start hupdial 115200
e2e_wait_screen hupdial "Dialing 5551234..."
kill -HUP "$(e2e_pid hupdial)"
expect_clean_end hupdial 129

data_for intdial 1
modem_start intdial --dial silent
line_start intdial 115200
e2e_wait_screen intdial "Dialing 5551234..."
e2e_keys intdial C-c
e2e_wait_screen intdial "ravlo: Dialing cancelled."
e2e_keys intdial C-c
e2e_wait_screen intdial "ravlo: no connection made."
expect_clean_end intdial 1

connected_in_telnet() {  # name
    data_for "$1" 1
    modem_start "$1"
    line_start "$1" 115200
    e2e_wait_screen "$1" "NEWSGROUPS:"
    e2e_keys "$1" Tab Enter
    e2e_wait_screen "$1" "Dpt. : Catalogues"
    e2e_keys "$1" Enter
    e2e_wait_screen "$1" "Connected to library.example.net."
}

connected_in_telnet hupon
kill -HUP "$(e2e_pid hupon)"
expect_clean_end hupon 129

# A modem that does not follow DTR, and a host that did not take "logout"
# (the telnet has the line): the escape and ATH0 hang up.
data_for nodtr 1
modem_start nodtr --ignore-dtr
line_start nodtr 115200
e2e_wait_screen nodtr "NEWSGROUPS:"
e2e_keys nodtr Tab Enter
e2e_wait_screen nodtr "Dpt. : Catalogues"
e2e_keys nodtr Enter
e2e_wait_screen nodtr "Connected to library.example.net."
e2e_keys nodtr C-]
e2e_command_ended nodtr
e2e_keys nodtr q
e2e_wait_screen nodtr "ravlo: Hung up."
expect_clean_end nodtr 0
expect_host nodtr 'jdoe\rtelnet library.example.net\rlogout\r+++'

# Ctrl-C in terminal mode is the host's: it interrupts the host's program,
# whose shell prompt then ends the command.
connected_in_telnet inton
e2e_keys inton C-c
e2e_command_ended inton
expect_host inton 'jdoe\rtelnet library.example.net\r\003'
e2e_keys inton q
expect_clean_end inton 0

echo "line e2e: all checks passed"
