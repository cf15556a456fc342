#!/usr/bin/env bash
# U in the file box sends the chosen file to the host: over a dial-up line
# with ZMODEM into the host's real rz (checked byte for byte), refused on
# 7E1; on the local shell there is no other side. Cancelling is
# uploadcancel_test.sh's.
source "$(dirname "$0")/linesupport.sh"

data_for up 1
mkdir -p "$E2E_WORK/up.d/downloads"
head -c 20000 /dev/urandom >"$E2E_WORK/up.d/downloads/report.bin"
modem_start up
line_start up 115200
upload up report.bin
e2e_wait_screen up "Sent report.bin to the host."
cmp -s "$E2E_WORK/up.d/downloads/report.bin" "$hosthome/report.bin" ||
    fail "up: the host holds $(ls -l "$hosthome" 2>&1)"
# The host's shell is at its prompt again: a command after it runs.
e2e_keys up Escape
e2e_wait_screen up "NEWSGROUPS:"
e2e_keys up q
e2e_wait_screen up "Hung up."
expect_clean_end up 0

# 7E1 cannot carry it: refused and said, nothing sent.
data_for seven 2
mkdir -p "$E2E_WORK/seven.d/downloads"
echo "seven bits" >"$E2E_WORK/seven.d/downloads/seven.txt"
modem_start seven
line_start seven 4800
upload seven seven.txt
e2e_wait_screen seven "ZMODEM transfer refused: it needs an 8N1 line, and this one is 7E1"
[[ ! -e "$hosthome/seven.txt" ]] || fail "seven: a file went over 7E1"
e2e_keys seven Escape
e2e_wait_screen seven "NEWSGROUPS:"
e2e_keys seven q
expect_clean_end seven 0

# The local shell: no other side.
data_for local 1
mkdir -p "$E2E_WORK/local.d/downloads"
echo "here already" >"$E2E_WORK/local.d/downloads/here.txt"
e2e_run local "$E2E_WORK/local.d" "$ravlo" --local
upload local here.txt
e2e_wait_screen local "No other side: the local shell already has the file box's files."
e2e_keys local Escape
e2e_wait_screen local "NEWSGROUPS:"
e2e_keys local q
e2e_expect_status local 0

echo "upload e2e: all checks passed"
