#!/usr/bin/env bash
# ravlo over a dial-up line, in tmux at 80x25 (linesupport.sh): the main path
# from setup's answers to the hang-up, a ZMODEM send into the file box, and
# 7E1; each with its message, the terminal as it was, no lock file and no
# process left. The line lost and the signals are linelost_test.sh's.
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
# The status line holds the bottom row while connected, the time running.
[[ "$(e2e_row main 25)" =~ ^\ Ctrl-\]\ menu\ \|\ 2400\ baud\ \|\ 00:00:0[0-9]\ *$ ]] ||
    fail "main: the bottom row is '$(e2e_row main 25)'"
first=$(e2e_row main 25)
e2e_poll eval '[[ "$(e2e_row main 25)" != "$first" ]]' || fail "main: the time stands still"
# A taller terminal: the status line moves to its new bottom row.
e2e_tmux resize-window -t main -x 80 -y 30
e2e_poll eval '[[ "$(e2e_row main 30)" == " Ctrl-] menu | 2400 baud | "* ]]' ||
    fail "main: after a resize the bottom row is '$(e2e_row main 30)'"
e2e_tmux resize-window -t main -x 80 -y 25
e2e_keys main C-]
e2e_command_ended main
e2e_keys main q
e2e_wait_screen main "Hung up."
expect_clean_end main 0
expect_host main 'jdoe\rtelnet library.example.net\rlogout\r'

# --- the modem's escape typed by the user: with a profile that resumes, ATO ---

data_for resume 1
profile_for resume "preset = retrowifi"
modem_start resume
line_start resume 115200
e2e_wait_screen resume "NEWSGROUPS:"
e2e_keys resume Tab Enter
e2e_wait_screen resume "Dpt. : Catalogues"
e2e_keys resume Enter
e2e_wait_screen resume "Connected to library.example.net."
sleep 1.2
e2e_keys resume -l "+++"
e2e_wait_screen resume "ATO took the call back."
e2e_keys resume -l "hello"
e2e_keys resume Enter
e2e_command_ended resume
expect_host resume 'jdoe\rtelnet library.example.net\r+++hello\r'
e2e_keys resume q
e2e_wait_screen resume "Hung up."
expect_clean_end resume 0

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

echo "line e2e: all checks passed"
