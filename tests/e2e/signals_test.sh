#!/usr/bin/env bash
# Every signal whose default would end the process ends navmenu and setup in
# every state, at once, with the terminal given back (`stty -g` as before,
# the cursor visible) and the status 128 + the signal's number (255 for
# Ctrl-C): waiting for a key, reading a line that never ends, and blocked in
# its output after Ctrl-S. A FIFO in a data file's place is refused at once,
# and a run-time error's status survives a closed pipe on standard output.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib.sh"

# A program that does not end is ended here, not left behind; a fault's
# core dump is not wanted either.
trap 'for f in "$E2E_WORK"/*.pid; do kill -9 "$(cat "$f")" 2>/dev/null; done; e2e_cleanup' EXIT
ulimit -c 0

navmenu="$BIN_DIR/navmenu"
setup_bin="$BIN_DIR/setup"
[[ -x "$navmenu" && -x "$setup_bin" ]] || fail "no navmenu or setup in $BIN_DIR"

# Blocked in a write to the terminal: in write (x86-64's syscall 1), or,
# where /proc/PID/syscall is not ours to read, asleep where a stopped
# terminal keeps a writer.
blocked_in_write() {
    local call
    call="$(cut -d' ' -f1 "/proc/$1/syscall" 2>/dev/null)"
    [[ -n "$call" ]] && { [[ "$call" == 1 ]]; return; }
    [[ "$(cat "/proc/$1/wchan" 2>/dev/null)" == @(wait_woken|n_tty_write|tty_write*) ]]
}
reading() { ls -l "/proc/$1/fd" 2>/dev/null | grep -qF "$2"; }

# Brings case NAME (program, state) to its state.
bring() {  # name program state
    local name="$1" program="$2" state="$3" dir="$E2E_WORK/$1.d" pid
    e2e_write_example "$dir"
    case "$program/$state" in
        navmenu/endless)
            # A first line of a terabyte, no line end: the read goes on and on.
            rm "$dir/READER.\$\$\$"
            truncate -s 1T "$dir/READER.\$\$\$"
            ;;
    esac
    local command="$navmenu"
    [[ "$program" == setup ]] && command="$setup_bin"
    e2e_run "$name" "$dir" "$command"
    pid="$(e2e_pid "$name")"
    case "$program/$state" in
        navmenu/keywait) e2e_wait_screen "$name" "news.announce.newusers" ;;
        setup/keywait) e2e_wait_screen "$name" "Please type your user i.d." ;;
        navmenu/endless)
            e2e_poll reading "$pid" 'READER.$$$' || fail "$name: never read READER.\$\$\$"
            ;;
        */blocked)
            if [[ "$program" == setup ]]; then
                e2e_wait_screen "$name" "Please type your user i.d."
                e2e_keys "$name" C-s a  # the echo of "a" cannot go out
            else
                e2e_wait_screen "$name" "news.announce.newusers"
                e2e_keys "$name" C-s Down
            fi
            e2e_poll blocked_in_write "$pid" || fail "$name: not blocked in its output"
            ;;
    esac
}

check_case() {  # program state signal status
    local program="$1" state="$2" signal="$3" status="$4"
    local name="${program}-${state}-${signal}" pid
    (
        bring "$name" "$program" "$state"
        pid="$(e2e_pid "$name")"
        kill -s "$signal" "$pid"
        e2e_expect_status "$name" "$status"
        e2e_expect_tty_restored "$name"
        [[ "$(e2e_tmux display -p -t "$name" '#{cursor_flag}')" == 1 ]] ||
            fail "$name: the cursor was left hidden"
        local left
        left="$(ls -A "$E2E_WORK/$name.d" | grep -v -e '^CURROOM' -e '^GEN1$' -e '^READER' -e '^sample.txt$')"
        [[ -z "$left" ]] || fail "$name left: $left"
        e2e_tmux kill-session -t "$name"
    )
}

passed=0
failed=()
run() {
    if check_case "$@"; then
        passed=$((passed + 1))
    else
        failed+=("$1-$2-$3")
    fi
}

# Waiting for a key: every signal of this kind. A fault (ABRT) ends by its
# own signal once the terminal is given back, which the shell shows as 128 +
# its number all the same.
for entry in INT:255 HUP:129 QUIT:131 TERM:143 PIPE:141 USR1:138 USR2:140 ALRM:142 \
    VTALRM:154 PROF:155 XCPU:152 XFSZ:153 IO:157 RTMIN:$((128 + $(kill -l RTMIN))) ABRT:134; do
    run navmenu keywait "${entry%%:*}" "${entry##*:}"
done
# Busy, and blocked: the common ones.
for state in endless blocked; do
    for entry in INT:255 HUP:129 TERM:143 USR1:138; do
        run navmenu "$state" "${entry%%:*}" "${entry##*:}"
    done
done
for entry in keywait:TERM:143 keywait:USR1:138 blocked:INT:255 blocked:HUP:129; do
    IFS=: read -r state signal status <<<"$entry"
    run setup "$state" "$signal" "$status"
done

# A run-time error with standard output a pipe nobody reads: the error's
# status all the same, not the pipe's signal.
pipe_case() {
    local dir="$E2E_WORK/pipe.d" status
    e2e_write_example "$dir"
    rm "$dir/READER.\$\$\$"
    (cd "$dir" && perl -e 'pipe(R, W) or die; close R; open(STDOUT, ">&W") or die; exec @ARGV' \
        "$navmenu" </dev/null)
    status=$?
    [[ $status == 2 ]] || fail "a run-time error into a closed pipe ended with status $status"
}
if (pipe_case); then passed=$((passed + 1)); else failed+=(pipe); fi

# A write past the file-size limit raises SIGXFSZ at the program itself: that
# one is no end of the program but a failed write, run-time error 101.
limit_case() {
    local dir="$E2E_WORK/limit.d" status
    e2e_write_example "$dir"
    status="$(cd "$dir" && (ulimit -f 0; printf q | "$navmenu" >/dev/null; echo $?) | cat)"
    [[ "$status" == 101 ]] || fail "a write past the file-size limit ended with status $status"
}
if (limit_case); then passed=$((passed + 1)); else failed+=(limit); fi

# A FIFO in a data file's place (nobody writes it) is refused at once.
fifo_case() {
    local dir="$E2E_WORK/fifo.d"
    e2e_write_example "$dir"
    rm "$dir/READER.\$\$\$"
    mkfifo "$dir/READER.\$\$\$"
    e2e_run fifo "$dir" "$navmenu"
    e2e_expect_status fifo 5
    e2e_expect_tty_restored fifo
    e2e_wait_screen fifo 'Runtime error 005 at openRead READER.$$$.'
}
if (fifo_case); then passed=$((passed + 1)); else failed+=(fifo); fi

total=$((passed + ${#failed[@]}))
echo "signals: $passed of $total ended cleanly${failed[*]:+; failed: ${failed[*]}}"
((${#failed[@]} == 0))
