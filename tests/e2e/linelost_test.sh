#!/usr/bin/env bash
# ravlo over a dial-up line (linesupport.sh): the line lost during a command
# and in the menu, a modem that ignores DTR, and a hang-up and Ctrl-C while
# dialing and while connected; each with its message, the terminal as it was,
# no lock file and no process left.
source "$(dirname "$0")/linesupport.sh"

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

# ... and at "Press a key.": the lock goes at once, not at the next key.
data_for lostkey 1
modem_start lostkey
line_start lostkey 115200
e2e_wait_screen lostkey "NEWSGROUPS:"
e2e_keys lostkey l
e2e_wait_screen lostkey "enter Unix command:"
e2e_keys lostkey -l "true"
e2e_keys lostkey Enter
e2e_wait_screen lostkey "ended. Press a key."
kill -USR1 "${MODEM_PID[lostkey]}"
e2e_wait_screen lostkey "ravlo: the connection was lost (no carrier). Press a key."
! holds_lock lostkey || fail "lostkey: the lock stayed while the message waits"
e2e_keys lostkey x
expect_clean_end lostkey 1

# ... and in the rooms menu: a hang-up, the lock gone at once.
data_for lostrooms 1
modem_start lostrooms
line_start lostrooms 115200
e2e_wait_screen lostrooms "NEWSGROUPS:"
e2e_keys lostrooms t
e2e_wait_screen lostrooms "MAIN"
kill -USR1 "${MODEM_PID[lostrooms]}"
expect_clean_end lostrooms 129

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

echo "line lost e2e: all checks passed"
