# Helpers for the end-to-end scripts (source it): a private tmux server per
# script, one 80x25 pane per case (TERM=xterm-256color, LANG=C.UTF-8), and
# polling for screen content instead of fixed sleeps. Needs BIN_DIR.
#
#   e2e_run NAME DIR COMMAND...   runs COMMAND in DIR in a new pane NAME; keeps
#                                 its pid, exit status and `stty -g` before and after
#   e2e_keys NAME KEYS...         tmux send-keys (key names: Up, Enter, C-c, F1 ...)
#   e2e_hex NAME HEX...           raw bytes: e2e_hex s 1b 5b 41
#   e2e_screen NAME               the pane's text; e2e_screen_colours with SGR codes
#   e2e_row NAME N                row N (1-25) of the pane's text
#   e2e_wait_screen NAME TEXT     waits (10 s) until TEXT is on the screen
#   e2e_wait_status NAME          waits until COMMAND ended; prints its status
#   e2e_expect_status NAME N      ... and fails unless it is N
#   e2e_expect_tty_restored NAME  fails unless `stty -g` after equals before
#   e2e_pid NAME                  the pid COMMAND runs as
#   fail MESSAGE                  ends the script, showing the last pane used
set -u

: "${BIN_DIR:?BIN_DIR must name the build directory}"
E2E_SOCKET="e2e-$(basename "$0" .sh)-$$-$RANDOM"
E2E_WORK="$(mktemp -d "${TMPDIR:-/tmp}/navmenu-e2e.XXXXXX")"
E2E_LAST=""
E2E_TIMEOUT="${E2E_TIMEOUT:-10}"

# No status line (the pane must be the full 80x25); the pane stays after its
# command ends, so its last screen can be read.
printf 'set -g status off\nset -g remain-on-exit on\nset -g history-limit 100\n' \
    >"$E2E_WORK/tmux.conf"

e2e_tmux() { LC_ALL=C.UTF-8 tmux -u -L "$E2E_SOCKET" -f "$E2E_WORK/tmux.conf" "$@"; }

e2e_cleanup() {
    e2e_tmux kill-server 2>/dev/null
    rm -rf "$E2E_WORK"
}
trap e2e_cleanup EXIT

e2e_screen() { e2e_tmux capture-pane -p -t "$1"; }
e2e_screen_colours() { e2e_tmux capture-pane -p -e -t "$1"; }
e2e_row() { e2e_screen "$1" | sed -n "${2}p"; }

fail() {
    echo "FAIL: $*" >&2
    if [[ -n "$E2E_LAST" ]]; then
        echo "--- screen of $E2E_LAST ---" >&2
        e2e_screen "$E2E_LAST" >&2
    fi
    exit 1
}

e2e_run() {
    local name="$1" dir="$2"
    shift 2
    local quoted
    quoted="$(printf '%q ' "$@")"
    local w="$E2E_WORK/$name"
    # The wrapper survives a Ctrl-C or a hang-up meant for the program: a
    # caught signal is reset to its default in the program, an ignored one
    # would stay ignored.
    cat >"$w.sh" <<EOF
trap 'true' INT HUP
cd $(printf '%q' "$dir") || exit 1
stty -g >$w.before
sh -c 'echo \$\$ >$w.pid; exec "\$@"' program $quoted
echo \$? >$w.status.tmp
stty -g >$w.after
mv $w.status.tmp $w.status
# Keeps the last screen as it is, without tmux's "Pane is dead" line.
if stty -g >/dev/null 2>&1; then exec sleep 3600; fi
EOF
    E2E_LAST="$name"
    e2e_tmux new-session -d -s "$name" -x 80 -y 25 \
        "env -u LC_ALL -u LC_CTYPE TERM=xterm-256color LANG=C.UTF-8 bash $w.sh" ||
        fail "tmux would not start"
    e2e_wait_file "$w.pid"
}

e2e_keys() {
    local name="$1"
    shift
    E2E_LAST="$name"
    e2e_tmux send-keys -t "$name" "$@"
}

e2e_hex() {
    local name="$1"
    shift
    E2E_LAST="$name"
    e2e_tmux send-keys -t "$name" -H "$@"
}

# Polls until `check` (a command) succeeds, for up to E2E_TIMEOUT seconds.
e2e_poll() {
    local tries=$((E2E_TIMEOUT * 20))
    while ((tries-- > 0)); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

e2e_screen_has() { e2e_screen "$1" | grep -qF -- "$2"; }

e2e_wait_screen() {
    E2E_LAST="$1"
    e2e_poll e2e_screen_has "$1" "$2" || fail "timed out waiting for \"$2\" on the screen"
}

e2e_wait_file() { e2e_poll test -e "$1" || fail "timed out waiting for $1"; }

e2e_pid() { cat "$E2E_WORK/$1.pid"; }

e2e_wait_status() {
    E2E_LAST="$1"
    e2e_wait_file "$E2E_WORK/$1.status"
    cat "$E2E_WORK/$1.status"
}

e2e_expect_status() {
    local status
    status="$(e2e_wait_status "$1")" || exit 1
    [[ "$status" == "$2" ]] || fail "$1 ended with status $status, expected $2"
}

e2e_expect_tty_restored() {
    e2e_wait_file "$E2E_WORK/$1.status"
    cmp -s "$E2E_WORK/$1.before" "$E2E_WORK/$1.after" ||
        fail "$1 left the terminal changed: $(cat "$E2E_WORK/$1.before") -> $(cat "$E2E_WORK/$1.after")"
}
