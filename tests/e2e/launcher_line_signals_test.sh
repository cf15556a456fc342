#!/usr/bin/env bash
# On the dial-up line, every way out ends ravlo cleanly in the line's own
# states: dialing, terminal mode with a command running on the host, a
# ZMODEM receive and a ZMODEM upload from the file box. Ending signals end ravlo (128 + the number) with the line
# hung up, the lock gone, nothing left running and the terminal as it was;
# a ZMODEM receive leaves at once on Ctrl-X five times and Ctrl-C.
source "$(dirname "$0")/linesupport.sh"

# A file that takes minutes at 2400 baud.
head -c 200000 /dev/urandom >"$hosthome/big.bin"

bring() {  # name state
    case "$2" in
        dialing) e2e_wait_screen "$1" "Dialing 5551234..." ;;
        upload)
            mkdir -p "$E2E_WORK/$1.d/downloads"
            cp "$hosthome/big.bin" "$E2E_WORK/$1.d/downloads/up.bin"
            upload "$1" up.bin
            e2e_wait_screen "$1" "ZMODEM upload of up.bin"
            e2e_poll pgrep -s "${PANE_SESSION[$1]}" -x sz >/dev/null || fail "$1: no sz"
            ;;
        terminal | zmodem)
            e2e_wait_screen "$1" "NEWSGROUPS:"
            e2e_keys "$1" l
            e2e_wait_screen "$1" "enter Unix command:"
            if [[ $2 == terminal ]]; then
                e2e_keys "$1" -l "sleep 900"
                e2e_keys "$1" Enter
                expect_host "$1" 'jdoe\rsleep 900\r'
            else
                e2e_keys "$1" -l "sz big.bin"
                e2e_keys "$1" Enter
                e2e_wait_screen "$1" "ZMODEM transfer: receiving into"
                e2e_poll pgrep -s "${PANE_SESSION[$1]}" -x rz >/dev/null || fail "$1: no rz"
            fi
            ;;
    esac
}

start_case() {  # name state
    data_for "$1" 1
    if [[ $2 == dialing ]]; then modem_start "$1" --dial silent; else modem_start "$1"; fi
    # line_start's steps, the pid waited for whole: cases start side by side.
    e2e_run "$1" "$E2E_WORK/$1.d" env RAVLO_PORT1="$E2E_WORK/$1.port" RAVLO_DIAL_WAIT=2 \
        XDG_CONFIG_HOME="$E2E_WORK/$1.config" "$ravlo" 1 2400
    e2e_poll test -s "$E2E_WORK/$1.pid" || fail "$1: no pid"
    PANE_SESSION[$1]=$(ps -o sid= -p "$(e2e_pid "$1")" | tr -d ' ')
    bring "$1" "$2"
}

for state in dialing terminal zmodem upload; do
    for signal in HUP TERM USR1 PIPE ALRM; do
        (
            name="$state-$signal"
            start_case "$name" "$state"
            kill -s "$signal" "$(e2e_pid "$name")"
            expect_clean_end "$name" $((128 + $(kill -l "$signal")))
            true  # its modem may have ended with the call already
        ) &
    done
    for job in $(jobs -p); do wait "$job" || exit 1; done
done

# Leaving a receive: the transfer cancelled at once, the session goes on.
for keys in "C-x C-x C-x C-x C-x" "C-c"; do
    name="leave-${keys%% *}"
    start_case "$name" zmodem
    pressed=$(date +%s%N)
    e2e_keys "$name" $keys
    # How soon is a figure (printed), not a pass or fail: a loaded machine
    # is no slower user.
    e2e_poll eval "! pgrep -s '${PANE_SESSION[$name]}' -x rz >/dev/null" || fail "$name: rz still runs"
    echo "$name: rz gone $(( ($(date +%s%N) - pressed) / 1000000 )) ms after the keys"
    e2e_wait_screen "$name" "ZMODEM transfer cancelled"
    # The host's sz gives up too, and its shell's prompt ends the command.
    e2e_wait_screen "$name" "\"sz big.bin\" ended"
    e2e_keys "$name" Enter
    e2e_wait_screen "$name" "NEWSGROUPS:"
    e2e_keys "$name" q
    expect_clean_end "$name" 0
done

echo "launcher line signals e2e: all checks passed"
