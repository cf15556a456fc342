#!/usr/bin/env bash
# A ZMODEM upload from the file box over a dial-up line (linesupport.sh)
# cancelled by Ctrl-X five times or Ctrl-C: said at once, the file
# not whole on the host, the host's shell usable again.
source "$(dirname "$0")/linesupport.sh"

# Cancelled half way, each way the sender knows: said at once, and the host's
# prompt back once its rz has read what the cable still held (the
# emulator's pseudo-terminals hold far more than a modem's buffer).
for cancel in "C-x C-x C-x C-x C-x" "C-c"; do
    name=cancel${#cancel}
    data_for "$name" 1
    mkdir -p "$E2E_WORK/$name.d/downloads"
    head -c 2000000 /dev/urandom >"$E2E_WORK/$name.d/downloads/$name.bin"
    modem_start "$name"
    line_start "$name" 115200
    upload "$name" "$name.bin"
    e2e_wait_screen "$name" "ZMODEM upload of $name.bin: the host's rz receives it"
    sleep 1
    # shellcheck disable=SC2086 # the keys are words
    pressed=$(date +%s%N)
    e2e_keys "$name" $cancel
    # How soon is a figure (printed), not a pass or fail: a loaded machine
    # is no slower user. ravlo's own line saying so at once stands only until
    # the file box is back (once the host's prompt is), so the box's is awaited.
    e2e_wait_screen "$name" "ZMODEM upload of $name.bin cancelled."
    echo "$name: back in the file box, cancelled, $(( ($(date +%s%N) - pressed) / 1000000 )) ms after the keys"
    ! cmp -s "$E2E_WORK/$name.d/downloads/$name.bin" "$hosthome/$name.bin" ||
        fail "$name: the whole file arrived"
    e2e_keys "$name" Escape
    e2e_wait_screen "$name" "NEWSGROUPS:"
    e2e_keys "$name" q
    e2e_wait_screen "$name" "Hung up."
    expect_clean_end "$name" 0
done

echo "upload cancel e2e: all checks passed"
