#!/usr/bin/env bash
# ravlo over an emulator that dials host names (linesupport.sh,
# telnethost.sh): with no profile and with the emulator's preset (it answers
# ERROR to a dial in another form), the call put through to a real telnetd on
# 127.0.0.1, its negotiation answered by ravlo. The WiFi modem families are
# linewifidevices_test.sh's; the two scripts run side by side.
source "$(dirname "$0")/linesupport.sh"
source "$(dirname "$0")/telnethost.sh"

# No profile: ATDT host:port, the server's negotiation answered by ravlo.
data_for plain 1 "bbs.example.net:$port"
modem_start plain --dialect tcpser --host bbs.example.net
wifi_call plain 9600 "CONNECT 9600"

# tcpser: the same form, from its preset; the address as digits.
data_for tcp 1 "127.0.0.1:$port"
profile_for tcp "preset = tcpser"
modem_start tcp --dialect tcpser --host 127.0.0.1
wifi_call tcp 19200 "CONNECT 19200"

echo "line wifi e2e: all checks passed"
