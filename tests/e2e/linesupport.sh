# The dial-up line's end-to-end scripts share this (source it): the modem
# emulator at the far end of a socat pseudo-terminal pair, its host a real
# bash behind a login prompt, ravlo in tmux at 80x25 on the port, and the
# checks every case ends with: its status, the terminal as it was, no lock
# file of ravlo's and no process left.
export LC_ALL=C.UTF-8
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hosts.sh"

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
# answers (FRAMING_KEY 1 is 8N1, 2 is 7E1; the number 555-1234 unless given).
data_for() {  # name framing_key [number]
    local dir="$E2E_WORK/$1.d"
    e2e_write_example "$dir"
    printf '%s\r\n' ' Town Square' '  -Catalogues' \
        "$(printf '%24s' '')telnet library.example.net" \
        "$(printf '%25s' '')The library catalogue" \
        '    offers: Catalogues to search' '+++' 'beginuse' \
        'comp* ENTIRE LIST OF COMPUTER GROUPS' 'end.' >"$dir/sample.txt"
    (cd "$dir" && printf 'jdoe\njdoe@example.net\n%s\n%s2c:\\ravlo\n' "${3:-555-1234}" "$2" |
        "$BIN_DIR/setup" >/dev/null) || fail "setup failed for $1"
}

declare -A MODEM_PID=() PANE_SESSION=() LOCK=()

# The modems first: a cable (socat) of a case that did not end cleanly would
# otherwise hold the scratch directory until the cleaning gives up waiting.
line_cleanup() {
    local pid
    for pid in "${MODEM_PID[@]}"; do kill "$pid" 2>/dev/null; done
    host_cleanup
}
trap line_cleanup EXIT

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
    e2e_run "$name" "$E2E_WORK/$name.d" env RAVLO_PORT1="$port" RAVLO_DIAL_WAIT=2 \
        XDG_CONFIG_HOME="$E2E_WORK/$name.config" "$ravlo" 1 "$rate"
    PANE_SESSION[$name]=$(ps -o sid= -p "$(e2e_pid "$name")" | tr -d ' ')
}

# The file box with FILE chosen and U pressed, once the menu is up.
upload() {  # name file
    e2e_wait_screen "$1" "NEWSGROUPS:"
    e2e_keys "$1" f
    e2e_wait_screen "$1" "FILE BOX:"
    e2e_wait_screen "$1" "$2"
    e2e_keys "$1" u
}

# Case NAME's modem profile (ravlo/modem in its configuration directory).
profile_for() {  # name, the profile's lines
    mkdir -p "$E2E_WORK/$1.config/ravlo"
    printf '%s\n' "${@:2}" >"$E2E_WORK/$1.config/ravlo/modem"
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
    # The case is over: its modem (and cable) need not wait for the script's end.
    [[ -z "${MODEM_PID[$1]:-}" ]] || kill "${MODEM_PID[$1]}" 2>/dev/null
}

