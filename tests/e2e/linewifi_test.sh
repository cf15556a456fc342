#!/usr/bin/env bash
# ravlo over a WiFi modem or an emulator that dials host names
# (linesupport.sh): each preset against the device it is for (the emulator
# answers ERROR to a dial in another form), the call put
# through to a real telnetd on 127.0.0.1 (its negotiation answered by ravlo
# or by the device), an upper-case-only device, and numbers and profiles
# refused before anything is dialed.
source "$(dirname "$0")/linesupport.sh"
[[ -x /usr/sbin/telnetd ]] || fail "telnetd is missing (Debian package inetutils-telnetd; see scripts/deps.sh)"

# The server: telnetd under socat, its login a prompt that notes the name and
# starts the host's shell.
port=$(host_free_port)
logins="$E2E_WORK/logins"
cat >"$E2E_WORK/login.sh" <<LOGIN
#!/bin/sh
printf 'The test host (telnet)\r\n\r\nhost login: '
read name
echo "\$name" >>'$logins'
cd '$hosthome'
exec env -i PATH='$hostbin:/usr/bin:/bin' HOME='$hosthome' TERM=dumb PS1='\$ ' bash --noprofile --norc -i
LOGIN
chmod +x "$E2E_WORK/login.sh"
socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" \
    EXEC:"/usr/sbin/telnetd -h -E $E2E_WORK/login.sh",nofork 2>/dev/null &
HOST_PIDS+=($!)
e2e_poll host_listening "$port" || fail "telnetd did not listen on $port"

wifi_start() {  # name rate
    e2e_run "$1" "$E2E_WORK/$1.d" env RAVLO_PORT1="$E2E_WORK/$1.port" RAVLO_DIAL_WAIT=2 \
        XDG_CONFIG_HOME="$E2E_WORK/$1.config" "$ravlo" 1 "$2"
    PANE_SESSION[$1]=$(ps -o sid= -p "$(e2e_pid "$1")" | tr -d ' ')
}

# Dials, logs in through telnetd, runs a command at the menu's prompt and
# hangs up.
wifi_call() {  # name rate connect-words
    local name="$1"
    wifi_start "$name" "$2"
    e2e_wait_screen "$name" "$3"
    e2e_wait_screen "$name" "NEWSGROUPS:"
    e2e_poll grep -qx "jdoe" "$logins" || fail "$name: telnetd's login got $(cat "$logins" 2>&1)"
    e2e_keys "$name" l
    e2e_wait_screen "$name" "enter Unix command:"
    e2e_keys "$name" -l "printf 'eight bits: \\303\\251\\n'"
    e2e_keys "$name" Enter
    e2e_wait_screen "$name" "eight bits: é"
    e2e_command_ended "$name"
    e2e_keys "$name" q
    e2e_wait_screen "$name" "Hung up."
    expect_clean_end "$name" 0
    : >"$logins"
}

# No profile: ATDT host:port, the server's negotiation answered by ravlo.
data_for plain 1 "bbs.example.net:$port"
modem_start plain --dialect tcpser --host bbs.example.net
wifi_call plain 9600 "CONNECT 9600"

# tcpser: the same form, from its preset; the address as digits.
data_for tcp 1 "127.0.0.1:$port"
profile_for tcp "preset = tcpser"
modem_start tcp --dialect tcpser --host 127.0.0.1
wifi_call tcp 19200 "CONNECT 19200"

# zimodem: ATDT"host:port", telnet spoken by the device, a bare CONNECT.
data_for zim 1 "bbs.example.net:$port"
profile_for zim "preset = zimodem"
modem_start zim --dialect zimodem --host bbs.example.net
wifi_call zim 2400 "CONNECT"

# retrowifi on a device that takes upper case only: the profile says so.
data_for retro 1 "bbs.example.net:$port"
profile_for retro "preset = retrowifi" "upper-case = yes"
modem_start retro --dialect retrowifi --upper-only --host BBS.EXAMPLE.NET
wifi_call retro 1200 "CONNECT 1200"
# ... and without it the device does not hear the dial.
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

echo "line wifi e2e: all checks passed"
