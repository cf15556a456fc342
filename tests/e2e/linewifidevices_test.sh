#!/usr/bin/env bash
# ravlo over the two WiFi modem families (linesupport.sh, telnethost.sh): each
# preset against the device it is for, the call put through to a real telnetd
# on 127.0.0.1 with telnet spoken by the device, and an upper-case-only
# device. (The emulator's own forms are linewifi_test.sh's; the two scripts
# run side by side.)
source "$(dirname "$0")/linesupport.sh"
source "$(dirname "$0")/telnethost.sh"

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
echo "line wifi devices e2e: all checks passed"
