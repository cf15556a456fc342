#!/usr/bin/env bash
# Host-name calls (linesupport.sh, telnethost.sh): an upload over a telnet
# call, a device that hears no lower case, a host the device cannot reach,
# and numbers and profiles refused before anything is dialed.
source "$(dirname "$0")/linesupport.sh"
source "$(dirname "$0")/telnethost.sh"

# An upload over the telnet call: sz's bytes through ravlo's telnet layer,
# into the host's rz behind telnetd, byte for byte.
data_for tup 1 "bbs.example.net:$port"
mkdir -p "$E2E_WORK/tup.d/downloads"
head -c 30000 /dev/urandom >"$E2E_WORK/tup.d/downloads/telnet.bin"
modem_start tup --dialect tcpser --host bbs.example.net
wifi_start tup 115200
upload tup telnet.bin
e2e_wait_screen tup "Sent telnet.bin to the host."
cmp -s "$E2E_WORK/tup.d/downloads/telnet.bin" "$hosthome/telnet.bin" ||
    fail "tup: the host holds $(ls -l "$hosthome" 2>&1)"
e2e_keys tup Escape
e2e_wait_screen tup "NEWSGROUPS:"
e2e_keys tup q
e2e_wait_screen tup "Hung up."
expect_clean_end tup 0
: >"$logins"

# A device that takes upper case only does not hear a dial in lower case.
data_for lower 1 "bbs.example.net:$port"
profile_for lower "preset = retrowifi"
modem_start lower --dialect retrowifi --upper-only --host bbs.example.net
wifi_start lower 9600
e2e_wait_screen lower "ravlo: no answer from the modem."
e2e_keys lower x
e2e_wait_screen lower "ravlo: no connection made."
expect_clean_end lower 1

# A host the device cannot reach: its words said.
data_for nohost 1 "nowhere.example.net:$port"
modem_start nohost --dialect tcpser --host bbs.example.net
wifi_start nohost 9600
e2e_wait_screen nohost "NO ANSWER: nobody picked up."
e2e_keys nohost x
expect_clean_end nohost 1

# Refused before the port is opened: a Hayes modem asked for a host, and
# profiles or numbers that would end the dial command.
refused() {  # name number expected [profile lines]
    data_for "$1" 1 "$2"
    [[ $# -gt 3 ]] && profile_for "$1" "${@:4}"
    wifi_start "$1" 9600
    e2e_wait_screen "$1" "$3"
    expect_clean_end "$1" 1
}
refused hayes "bbs.example.net" "ravlo: the hayes modem dials telephone numbers only" "preset = hayes"
refused init 5551234 'init holds ";", which the modem would take as a command' "init = ATZ;ATH0"
refused plus "bbs.example.net+++" 'ravlo: the telephone number in YOURINFO.$$$ holds "+", no dial character.'
refused semi "bbs.example.net;ATH" 'holds ";", no dial character.'

echo "line hosts e2e: all checks passed"
