#!/usr/bin/env bash
# ravlo over a dial-up line (linesupport.sh): calls that fail (the modem's
# answer said, R dials again), ports that cannot be had, setup's answers
# missing, rates and ports that do not exist; each with its message and
# status, the terminal as it was, no lock file and no process left.
source "$(dirname "$0")/linesupport.sh"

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

# Only what the line needs of setup's answers fails without them.
data_for nosetup 1
rm "$E2E_WORK/nosetup.d/YOURINFO.\$\$\$"
line_start nosetup 9600 "$E2E_WORK/no-such-port"
# The first start asks setup's questions; left unanswered, the line cannot dial.
e2e_wait_screen nosetup "Please type your user i.d."
e2e_keys nosetup C-c
e2e_wait_screen nosetup "ravlo: setup ended without your answers"
e2e_keys nosetup x
e2e_wait_screen nosetup "ravlo: no telephone number (YOURINFO.\$\$\$): run setup first."
expect_clean_end nosetup 1
data_for badnumber 1
printf 'jdoe\r\njdoe@example.net\r\n5551234;H\r\n8N1\r\n\r\n' >"$E2E_WORK/badnumber.d/YOURINFO.\$\$\$"
line_start badnumber 9600 "$E2E_WORK/no-such-port"
e2e_wait_screen badnumber 'ravlo: the telephone number in YOURINFO.$$$ holds ";", no dial character.'
expect_clean_end badnumber 1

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

echo "line calls e2e: all checks passed"
