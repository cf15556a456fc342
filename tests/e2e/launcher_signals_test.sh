#!/usr/bin/env bash
# Every catchable signal that ends a program ends ravlo, in every state it
# can be in, when ravlo runs as users start it: a job of an interactive
# shell with job control (bash -i in the pane). Afterwards the shell has the
# terminal back (ravlo was not stopped), `stty -g` is as before, nothing
# ravlo started is left running, and the status is 128 + the signal's number.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib.sh"

ravlo="$BIN_DIR/ravlo"
[[ -x "$ravlo" ]] || fail "no $ravlo"
export ASAN_OPTIONS=detect_leaks=0
ulimit -c 0

# Stand-ins: a pager that waits, and an ftp whose login waits at its name
# prompt (nothing reaches a real server).
fakes="$E2E_WORK/bin"
mkdir -p "$fakes"
printf '#!/bin/sh\necho "PAGER SHOWS $1"\nexec sleep 900\n' >"$fakes/pager"
printf '#!/bin/sh\nprintf "Connected.\\nName (x:jdoe): "\nexec sleep 900\n' >"$fakes/ftp"
chmod +x "$fakes"/*
printf 'PS1="shell$ "\nPATH=%q:$PATH\nexport PAGER=pager\n' "$fakes" >"$E2E_WORK/rc"

signals=(HUP TERM USR1 USR2 PIPE ALRM VTALRM PROF XCPU IO PWR RTMIN+2)

# Brings pane NAME's ravlo to STATE.
bring() {  # name state
    local name="$1"
    case "$2" in
        menu) ;;
        command)
            e2e_keys "$name" l
            e2e_wait_screen "$name" "enter Unix command:"
            e2e_keys "$name" -l "sleep 900"
            e2e_keys "$name" Enter
            e2e_poll pgrep -s "$(pane_pid "$name")" -x sleep >/dev/null || fail "$name: no command"
            ;;
        keywait)
            e2e_keys "$name" l
            e2e_wait_screen "$name" "enter Unix command:"
            e2e_keys "$name" -l "true"
            e2e_keys "$name" Enter
            e2e_wait_screen "$name" "ended. Press a key."
            ;;
        rooms)
            e2e_keys "$name" t
            e2e_wait_screen "$name" "MAIN"
            ;;
        filebox)
            e2e_keys "$name" f
            e2e_wait_screen "$name" "notes.txt"
            ;;
        pager)
            e2e_keys "$name" f
            e2e_wait_screen "$name" "notes.txt"
            e2e_keys "$name" Enter
            e2e_wait_screen "$name" "PAGER SHOWS"
            ;;
        ftp)
            e2e_keys "$name" l
            e2e_wait_screen "$name" "enter Unix command:"
            e2e_keys "$name" -l "ftp ftp.example.net"
            e2e_keys "$name" Enter
            e2e_wait_screen "$name" "Name (x:jdoe): "
            ;;
    esac
}

nothing_left() { [[ -z "$(pgrep -s "$1" | grep -vx "$1")" ]]; }

pane_pid() { e2e_tmux display -p -t "$1" '#{pane_pid}'; }

start() {  # name
    local name="$1" dir="$E2E_WORK/$1.d"
    e2e_write_example "$dir"
    printf 'jdoe\r\njdoe@example.net\r\n5551234\r\n8N1\r\nc:\\ravlo\r\n' >"$dir/YOURINFO.\$\$\$"
    mkdir -p "$dir/downloads" && echo notes >"$dir/downloads/notes.txt"
    E2E_LAST="$name"
    e2e_tmux new-session -d -s "$name" -x 80 -y 25 \
        "env TERM=xterm-256color LANG=C.UTF-8 bash --rcfile $E2E_WORK/rc -i" || fail "no tmux"
    e2e_wait_screen "$name" 'shell$'
    e2e_keys "$name" -l "cd $dir; stty -g >../$name.before; $ravlo --local; echo ravlo-status=\$?; stty -g >../$name.after"
    e2e_keys "$name" Enter
    e2e_wait_screen "$name" "NEWSGROUPS:"
}

check() {  # name signal
    local name="$1" signal="$2" session number
    session="$(pane_pid "$name")"
    number=$(kill -l "$signal" 2>/dev/null || echo "$(($(kill -l RTMIN) + 2))")
    kill -s "$signal" "$(pgrep -s "$session" -x ravlo)" || fail "$name: no ravlo"
    e2e_wait_screen "$name" "ravlo-status="
    e2e_screen_has "$name" "Stopped" && fail "$name: ravlo was stopped"
    e2e_screen_has "$name" "ravlo-status=$((128 + number))" ||
        fail "$name: not status $((128 + number))"
    e2e_wait_file "$E2E_WORK/$name.after"
    e2e_poll test -s "$E2E_WORK/$name.after" || fail "$name: no stty after"
    cmp -s "$E2E_WORK/$name.before" "$E2E_WORK/$name.after" ||
        fail "$name: the terminal was left changed"
    # What is gone but not yet reaped by its new parent leaves in a moment.
    e2e_poll nothing_left "$session" || fail "$name: left running: $(ps -o pid=,args= -s "$session")"
    e2e_tmux kill-session -t "$name"
}

states=(menu command keywait rooms filebox pager ftp)
for state in "${states[@]}"; do
    for signal in "${signals[@]}"; do
        (start "$state-$signal" && bring "$state-$signal" "$state" && check "$state-$signal" "$signal") &
    done
    wait_all=0
    for job in $(jobs -p); do wait "$job" || wait_all=1; done
    ((wait_all == 0)) || exit 1
done

# Killed outright, ravlo can do nothing itself: what it started is hung up
# all the same, a command's own children too.
name=command-KILL
start "$name"
e2e_keys "$name" l
e2e_wait_screen "$name" "enter Unix command:"
e2e_keys "$name" -l "sleep 900; echo done"
e2e_keys "$name" Enter
e2e_poll pgrep -s "$(pane_pid "$name")" -x sleep >/dev/null || fail "$name: no command"
kill -KILL "$(pgrep -s "$(pane_pid "$name")" -x ravlo)"
e2e_wait_screen "$name" "ravlo-status=137"
e2e_poll nothing_left "$(pane_pid "$name")" ||
    fail "$name: left running: $(ps -o pid=,args= -s "$(pane_pid "$name")")"

echo "launcher signals e2e: all checks passed"
