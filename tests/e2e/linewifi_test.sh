#!/usr/bin/env bash
# ravlo over a WiFi modem or an emulator that dials host names
# (linesupport.sh, telnethost.sh): each preset against the device it is for
# (the emulator answers ERROR to a dial in another form), the call put
# through to a real telnetd on 127.0.0.1 (its negotiation answered by ravlo
# or by the device), and an upper-case-only device.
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
echo "line wifi e2e: all checks passed"
