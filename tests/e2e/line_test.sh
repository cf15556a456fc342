#!/usr/bin/env bash
# ravlo over a dial-up line, in tmux at 80x25: the Hayes modem emulator at
# the far end of a socat pseudo-terminal pair is the modem, its dialled host
# a real bash behind a login prompt. The main path from setup's answers to the
# hang-up, then each way a call fails or ends, each with its message, the
# terminal as it was, no lock file and no process left.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/hosts.sh"

ravlo="$BIN_DIR/ravlo"
modem="$BIN_DIR/hayesmodem"
for program in "$ravlo" "$modem" "$BIN_DIR/setup"; do [[ -x "$program" ]] || fail "no $program"; done
command -v socat >/dev/null || fail "socat is missing (Debian package socat; see scripts/deps.sh)"
export ASAN_OPTIONS=detect_leaks=0

# The host: a telnet that stands for the real one (it waits for a line), and
# a file to send.
hostbin="$E2E_WORK/hostbin" hosthome="$E2E_WORK/hosthome"
mkdir -p "$hostbin" "$hosthome"
printf '#!/bin/sh\necho "Trying $1..."\necho "Connected to $1."\nread reply\necho "Connection closed."\n' \
    >"$hostbin/telnet"
chmod +x "$hostbin/telnet"
head -c 3000 /dev/urandom >"$hosthome/tides.bin"

# Case NAME's data: a room with a telnet entry, and setup's files from piped
# answers (FRAMING_KEY 1 is 8N1, 2 is 7E1).
data_for() {  # name framing_key
    local dir="$E2E_WORK/$1.d"
    e2e_write_example "$dir"
    printf '%s\r\n' ' Town Square' '  -Catalogues' \
        "$(printf '%24s' '')telnet library.example.net" \
        "$(printf '%25s' '')The library catalogue" \
        '    offers: Catalogues to search' '+++' 'beginuse' \
        'comp* ENTIRE LIST OF COMPUTER GROUPS' 'end.' >"$dir/sample.txt"
    (cd "$dir" && printf 'jdoe\njdoe@example.net\n555-1234\n%s2c:\\ravlo\n' "$2" |
        "$BIN_DIR/setup" >/dev/null) || fail "setup failed for $1"
}

declare -A MODEM_PID=() PANE_SESSION=() LOCK=()

modem_start() {  # name [hayesmodem options]
    local name="$1"
    shift
    rm -f "$E2E_WORK/$name.ready"
    (cd "$hosthome" && exec "$modem" --port "$E2E_WORK/$name.port" --ready "$E2E_WORK/$name.ready" \
        --host-log "$E2E_WORK/$name.host" --connect-delay 200 "$@" -- \
        env -i PATH="$hostbin:/usr/bin:/bin" HOME="$hosthome" TERM=dumb PS1='$ ' \
        bash --login --noprofile --norc) &
    MODEM_PID[$name]=$!
    HOST_PIDS+=($!)
    e2e_wait_file "$E2E_WORK/$name.ready"
    LOCK[$name]="/run/lock/LCK..$(readlink -f "$E2E_WORK/$name.port" | sed 's|^/dev/||; s|/|_|g')"
}

line_start() {  # name rate [port device]
    local name="$1" rate="$2" port="${3:-$E2E_WORK/$1.port}"
    e2e_run "$name" "$E2E_WORK/$name.d" env RAVLO_PORT1="$port" RAVLO_DIAL_WAIT=2 "$ravlo" 1 "$rate"
    PANE_SESSION[$name]=$(ps -o sid= -p "$(e2e_pid "$name")" | tr -d ' ')
}

host_has() { [[ "$(od -An -c "$E2E_WORK/$1.host" 2>/dev/null)" == "$(printf "$2" | od -An -c)" ]]; }
expect_host() {  # name, printf format of what the host received
    e2e_poll host_has "$1" "$2" ||
        fail "$1: the host received $(od -c "$E2E_WORK/$1.host" 2>&1 | head -5), expected $(printf "$2" | od -c | head -5)"
}

# Pseudo-terminals are reused at once: a lock of that name may be another
# program's by now, so only ravlo's own pid in it counts.
holds_lock() { [[ -n "${LOCK[$1]:-}" && "$(cat "${LOCK[$1]}" 2>/dev/null)" == *" $(e2e_pid "$1")" ]]; }

expect_clean_end() {  # name status
    local left
    e2e_expect_status "$1" "$2"
    e2e_expect_tty_restored "$1"
    if [[ -n "${PANE_SESSION[$1]}" ]]; then  # empty: it ended before it was seen
        left=$(host_left_in_session "${PANE_SESSION[$1]}")
        [[ -z "$left" ]] || fail "$1 left running: $left"
    fi
    ! holds_lock "$1" || fail "$1 left its lock ${LOCK[$1]}"
}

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
e2e_wait_screen main "NEWSGROUPS:"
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
e2e_wait_screen zmodem "NEWSGROUPS:"
cmp -s "$hosthome/tides.bin" "$E2E_WORK/zmodem.d/downloads/tides.bin" ||
    fail "zmodem: the file box holds $(ls -l "$E2E_WORK/zmodem.d/downloads" 2>&1)"
e2e_keys zmodem q
expect_clean_end zmodem 0

# --- calls that fail: the modem's answer said, R dials again, another key leaves

failed_call() {  # name expected-text [hayesmodem options]
    local name="$1" expected="$2"
    shift 2
    data_for "$name" 1
    modem_start "$name" "$@"
    line_start "$name" 115200
    e2e_wait_screen "$name" "$expected"
    e2e_wait_screen "$name" "Press R to dial again, any other key to leave."
}

failed_call busy "ravlo: BUSY: the host's line is busy." --dial busy
e2e_keys busy r
e2e_poll eval '[[ $(e2e_screen busy | grep -c "line is busy") == 2 ]]' || fail "busy: R did not dial again"
e2e_keys busy x
e2e_wait_screen busy "ravlo: no connection made."
expect_clean_end busy 1

for case in "no-carrier|NO CARRIER: no modem answered at the other end." \
    "no-dialtone|NO DIALTONE: the modem hears no dial tone" \
    "silent|ravlo: no answer from the modem." \
    "mute|does not answer (is it switched on?)."; do
    name=${case%%|*}
    if [[ $name == mute ]]; then options=(--mute); else options=(--dial "$name"); fi
    failed_call "$name" "${case#*|}" "${options[@]}"
    e2e_keys "$name" Escape
    e2e_wait_screen "$name" "ravlo: no connection made."
    expect_clean_end "$name" 1
done

# --- ports that cannot be had, rates that do not exist -------------------------

data_for missing 1
line_start missing 9600 "$E2E_WORK/no-such-port"
e2e_wait_screen missing "ravlo: no serial port $E2E_WORK/no-such-port (port 1)"
expect_clean_end missing 1

data_for locked 1
modem_start locked
sleep 60 &
holder=$!
HOST_PIDS+=($holder)
printf '%10d\n' "$holder" >"${LOCK[locked]}"
line_start locked 9600
e2e_wait_screen locked "is in use by process $holder"
e2e_expect_status locked 1
e2e_expect_tty_restored locked
[[ $(cat "${LOCK[locked]}") == *" $holder" ]] || fail "locked: the other process's lock was touched"
rm -f "${LOCK[locked]}"
kill "$holder"

for rate in 2401 0 14400 "" x; do
    data_for rate 1
    e2e_run "rate$rate" "$E2E_WORK/rate.d" "$ravlo" 1 "$rate"
    e2e_wait_screen "rate$rate" "baudrate: 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200"
    e2e_expect_status "rate$rate" 2
done
e2e_run port5 "$E2E_WORK/rate.d" "$ravlo" 5 2400
e2e_wait_screen port5 "port: the modem's serial port, 1-4"
e2e_expect_status port5 2

# --- 7E1: parity on the wire both ways, clean text on the terminal and the host

data_for seven 2
modem_start seven
e2e_run_recorded seven "$E2E_WORK/seven.d" env RAVLO_PORT1="$E2E_WORK/seven.port" "$ravlo" 1 4800
PANE_SESSION[seven]=$(ps -o sid= -p "$(e2e_pid seven)" | tr -d ' ')
e2e_wait_screen seven "NEWSGROUPS:"
expect_host seven 'jdoe\r'
grep -qF "The test host (line 7E1)" "$E2E_WORK/seven.wire" || fail "seven: the modem did not see 7E1"
grep -qF "host login: jdoe" "$E2E_WORK/seven.wire" || fail "seven: the login is not shown clean"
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

# Ctrl-C in terminal mode is the host's: it interrupts the host's program,
# whose shell prompt then brings the menu back.
connected_in_telnet inton
e2e_keys inton C-c
e2e_wait_screen inton "NEWSGROUPS:"
expect_host inton 'jdoe\rtelnet library.example.net\r\003'
e2e_keys inton q
expect_clean_end inton 0

echo "line e2e: all checks passed"
