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
#   e2e_wait_screen NAME TEXT     waits (30 s) until TEXT is on the screen
#   e2e_wait_gone NAME TEXT       ... until it is not
#   e2e_command_ended NAME        ravlo's line after a command that went well:
#                                 waits for it, presses a key, waits for the menu
#   e2e_wait_status NAME          waits until COMMAND ended; prints its status
#   e2e_expect_status NAME N      ... and fails unless it is N
#   e2e_expect_tty_restored NAME  fails unless `stty -g` after equals before
#   e2e_pid NAME                  the pid COMMAND runs as
#   e2e_bytes_read NAME           how many bytes COMMAND has read so far (keys and files)
#   fail MESSAGE                  ends the script, showing the last pane used
# E2E_TERM, E2E_COLUMNS and E2E_ROWS, set for one e2e_run, give the pane
# another terminal type or size.
set -u

: "${BIN_DIR:?BIN_DIR must name the build directory}"
E2E_SOCKET="e2e-$(basename "$0" .sh)-$$-$RANDOM"
E2E_WORK="$(mktemp -d "${TMPDIR:-/tmp}/navmenu-e2e.XXXXXX")"
[[ -d "$E2E_WORK" ]] || { echo "no scratch directory" >&2; exit 1; }
E2E_LAST=""
E2E_TIMEOUT="${E2E_TIMEOUT:-30}"  # bounds a failure only: a loaded machine is slow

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

# A script ended from outside (ctest's timeout kills it outright) runs no
# trap: a watcher of its own session does the cleaning then. The tmux server
# and what left its process tree (an ssh master) name the scratch directory,
# which the watcher gets in its environment, not its arguments.
E2E_WATCH_PID=$$ E2E_WATCH_SOCKET=$E2E_SOCKET E2E_WATCH_WORK=$E2E_WORK setsid -f bash -c '
    while kill -0 "$E2E_WATCH_PID" 2>/dev/null; do sleep 1; done
    tmux -L "$E2E_WATCH_SOCKET" kill-server 2>/dev/null
    pkill -f -- "$E2E_WATCH_WORK"
    rm -rf "$E2E_WATCH_WORK"' </dev/null >/dev/null 2>&1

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
    e2e_tmux new-session -d -s "$name" -x "${E2E_COLUMNS:-80}" -y "${E2E_ROWS:-25}" \
        "env -u LC_ALL -u LC_CTYPE TERM=${E2E_TERM:-xterm-256color} LANG=C.UTF-8 bash $w.sh" ||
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

e2e_command_ended() {
    e2e_wait_screen "$1" "ended. Press a key."
    e2e_keys "$1" Enter
    e2e_wait_gone "$1" "Press a key."
    e2e_wait_screen "$1" "NEWSGROUPS:"
}

# Until TEXT has left the screen: a "Press a key." answered is gone once the
# next screen is drawn, and only then do the keys typed go to that screen.
e2e_screen_lacks() { ! e2e_screen_has "$1" "$2"; }
e2e_wait_gone() {
    E2E_LAST="$1"
    e2e_poll e2e_screen_lacks "$1" "$2" || fail "timed out waiting for \"$2\" to leave the screen"
}

e2e_wait_file() { e2e_poll test -e "$1" || fail "timed out waiting for $1"; }

e2e_pid() { cat "$E2E_WORK/$1.pid"; }

e2e_bytes_read() { sed -n 's/^rchar: //p' "/proc/$(e2e_pid "$1")/io"; }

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

# ---- cells, colours, raw output ---------------------------------------------
#   e2e_cells NAME COLUMN ROW COUNT  COUNT characters of the pane from (COLUMN, ROW),
#                                 blanks where the line ends early
#   e2e_colour_grid NAME          reads the pane's colours once, for e2e_colour_at
#   e2e_colour_at COLUMN ROW      "FG BG" of that cell as SGR numbers (97 44 is
#                                 white on blue; 39 and 49 the terminal's own),
#                                 also in ${E2E_COLOURS[COLUMN,ROW]}
#   e2e_cursor NAME               the cursor as "COLUMN ROW"
#   e2e_run_recorded NAME DIR COMMAND...  e2e_run, with every byte COMMAND
#                                 writes to the terminal kept in $E2E_WORK/NAME.wire
# Character positions need a UTF-8 locale in the calling shell.

e2e_cells() {
    local line
    line="$(e2e_row "$1" "$3")"
    printf -v line '%s%*s' "$line" 80 ''
    printf '%s' "${line:$(($2 - 1)):$4}"
}

e2e_cursor() { e2e_tmux display -p -t "$1" '#{e|+:#{cursor_x},1} #{e|+:#{cursor_y},1}'; }

declare -gA E2E_COLOURS=()
e2e_colour_grid() {
    local fg=39 bg=49 line text sgr row=0 column code i
    local -a codes
    E2E_COLOURS=()
    E2E_LAST="$1"
    while IFS= read -r line; do
        row=$((row + 1))
        column=0
        while [[ -n "$line" ]]; do
            if [[ "$line" == $'\e['* ]]; then
                sgr="${line#$'\e['}"
                sgr="${sgr%%m*}"
                line="${line#$'\e['"$sgr"m}"
                IFS=';' read -r -a codes <<<"${sgr:-0}"
                for ((i = 0; i < ${#codes[@]}; ++i)); do
                    code="${codes[i]:-0}"
                    case "$code" in
                        0) fg=39 bg=49 ;;
                        3[0-79] | 9[0-7]) fg="$code" ;;
                        4[0-79] | 10[0-7]) bg="$code" ;;
                        38) fg="38:${codes[i + 2]}" i=$((i + 2)) ;;
                        48) bg="48:${codes[i + 2]}" i=$((i + 2)) ;;
                    esac
                done
            else
                text="${line%%$'\e'*}"
                line="${line:${#text}}"
                for ((i = 0; i < ${#text}; ++i)); do E2E_COLOURS[$((++column)),$row]="$fg $bg"; done
            fi
        done
    done < <(e2e_screen_colours "$1")
}

e2e_colour_at() { echo "${E2E_COLOURS[$1,$2]:-39 49}"; }

e2e_run_recorded() {
    local name="$1" dir="$2"
    shift 2
    local go="$E2E_WORK/$name.go"
    # Held until the pipe is in place, so that not one byte is missed.
    e2e_run "$name" "$dir" sh -c 'while [ ! -e "$0" ]; do sleep 0.02; done; exec "$@"' "$go" "$@"
    e2e_tmux pipe-pane -o -t "$name" "cat >>$(printf '%q' "$E2E_WORK/$name.wire")" ||
        fail "no pipe on $name"
    touch "$go"
}

# The example directory file, hierarchy listing, READER.$$$ and CURROOM.$$$:
# the fixture folder the C++ tests read as well.
e2e_write_example() {  # directory
    mkdir -p "$1"
    cp "${SOURCE_DIR:-$(dirname "${BASH_SOURCE[0]}")/../..}"/tests/support/example/* "$1/"
}
