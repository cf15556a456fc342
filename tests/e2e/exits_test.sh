#!/usr/bin/env bash
# Every way out of the menu gives the terminal back: in a pseudo-terminal
# (tmux), `stty -g` after the run equals `stty -g` before it, for a choice, a
# command letter, the manual prompt, a run-time error, Ctrl-C, SIGTERM,
# SIGHUP (and a line that drops: gone at once, no spin), suspend and resume,
# and Ctrl-\. Only the first three hand a command off.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib.sh"

navmenu="$BIN_DIR/navmenu"
[[ -x "$navmenu" ]] || fail "no $navmenu"
tempfile='TEMPFILE.$$$'
data_files=$'CURROOM.$$$\nGEN1\nREADER.$$$\nsample.txt'

start() {  # name
    e2e_write_example "$E2E_WORK/$1.d"
    e2e_run "$1" "$E2E_WORK/$1.d" "$navmenu"
    e2e_wait_screen "$1" "NEWSGROUPS:"
}

# The menu's last screen before the end, as the start shows it.
menu_screen=""

expect_handed_off() {  # name, printf format of TEMPFILE.$$$
    cmp -s "$E2E_WORK/$1.d/$tempfile" <(printf "$2") ||
        fail "$1: $tempfile is not as expected: $(od -c "$E2E_WORK/$1.d/$tempfile" 2>&1)"
}

expect_nothing_handed_off() {  # name; nor any temporary file left
    local files
    files="$(ls -A "$E2E_WORK/$1.d")"
    [[ "$files" == "$data_files" || "$files" == "${data_files/READER.\$\$\$$'\n'/}" ]] ||
        fail "$1 left: $files"
}

# --- the cases: each ends the menu one way and checks what it must leave -----------

exit_choice() {
    start choice
    e2e_keys choice Tab Enter
    e2e_wait_screen choice "Dpt. : Library"
    e2e_keys choice Enter
    e2e_expect_status choice 0
    e2e_expect_tty_restored choice
    expect_handed_off choice 'gopher\r\n'
}

exit_letter() {
    start letter
    e2e_keys letter m
    e2e_expect_status letter 0
    e2e_expect_tty_restored letter
    expect_handed_off letter 'mail\r\n'
}

exit_prompt() {
    start prompt
    e2e_keys prompt l
    e2e_wait_screen prompt "enter Unix command:"
    e2e_keys prompt -l "ls -l"
    e2e_keys prompt Enter
    e2e_expect_status prompt 0
    e2e_expect_tty_restored prompt
    expect_handed_off prompt 'ls -l\r\n'
}

exit_error() {
    e2e_write_example "$E2E_WORK/error.d"
    rm "$E2E_WORK/error.d/READER.\$\$\$"
    e2e_run error "$E2E_WORK/error.d" "$navmenu"
    e2e_expect_status error 2
    e2e_expect_tty_restored error
    e2e_wait_screen error 'Runtime error 002 at openRead READER.$$$.'
    expect_nothing_handed_off error
}

exit_break() {
    start break
    e2e_keys break C-c
    e2e_expect_status break 255
    e2e_expect_tty_restored break
    e2e_wait_screen break "^C"
    expect_nothing_handed_off break
}

exit_terminate() {
    start terminate
    kill -TERM "$(e2e_pid terminate)"
    e2e_expect_status terminate 143
    e2e_expect_tty_restored terminate
    expect_nothing_handed_off terminate
}

# /proc/PID/stat: user and system time in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }

exit_hangup() {
    start hangup
    kill -HUP "$(e2e_pid hangup)"
    e2e_expect_status hangup 129
    e2e_expect_tty_restored hangup
    expect_nothing_handed_off hangup

    # The line really drops: the pane and its terminal go away.
    start dropped
    local pid ticks_before ticks last_ticks start_ns elapsed_ms
    pid="$(e2e_pid dropped)"
    ticks_before="$(cpu_ticks "$pid")"
    last_ticks="$ticks_before"
    start_ns="$(date +%s%N)"
    e2e_tmux kill-session -t dropped
    E2E_LAST=""
    while kill -0 "$pid" 2>/dev/null; do
        ticks="$(cpu_ticks "$pid")"
        [[ -n "$ticks" ]] && last_ticks="$ticks"
        elapsed_ms=$((($(date +%s%N) - start_ns) / 1000000))
        ((elapsed_ms < 1000)) || fail "the menu outlived its dropped line by ${elapsed_ms} ms"
        sleep 0.02
    done
    local hz
    hz="$(getconf CLK_TCK)"
    # A spin on the dead terminal would burn the whole time; a sound end burns ~0.
    ((last_ticks - ticks_before <= hz / 10)) ||
        fail "the menu used $((last_ticks - ticks_before)) ticks of CPU (of $hz a second) after its line dropped"
    local status
    status="$(e2e_wait_status dropped)" || exit 1
    # A dropped line is a hang-up, whether or not SIGHUP reaches the program.
    [[ "$status" == 129 ]] || fail "a dropped line ended with status $status"
    echo "dropped line: gone after ${elapsed_ms:-0} ms, $((last_ticks - ticks_before)) ticks of CPU, status $status"
    expect_nothing_handed_off dropped
}

exit_suspend() {
    start suspend
    local pid tty
    pid="$(e2e_pid suspend)"
    tty="$(e2e_tmux display -p -t suspend '#{pane_tty}')"
    kill -TSTP "$pid"
    stopped() { [[ "$(ps -o stat= -p "$pid")" == T* ]]; }
    e2e_poll stopped || fail "SIGTSTP did not stop the menu"
    [[ "$(stty -g <"$tty")" == "$(cat "$E2E_WORK/suspend.before")" ]] ||
        fail "the terminal was not given back while the menu was stopped"
    printf '\033[H\033[2Jshell' >"$tty"  # what a shell might leave meanwhile
    e2e_wait_screen suspend "shell"
    kill -CONT "$pid"
    screen_is_menu() { [[ "$(e2e_screen suspend)" == "$menu_screen" ]]; }
    e2e_poll screen_is_menu ||
        fail "the menu was not drawn again whole: $(diff <(echo "$menu_screen") <(e2e_screen suspend))"
    e2e_keys suspend q  # and it still works
    e2e_expect_status suspend 0
    e2e_expect_tty_restored suspend
    expect_handed_off suspend 'logout\r\n'
}

exit_quit() {
    start quit
    e2e_hex quit 1c  # Ctrl-\ : SIGQUIT from the terminal
    e2e_expect_status quit 131
    e2e_expect_tty_restored quit
    expect_nothing_handed_off quit
}

# The start screen every redraw must give back.
start reference
e2e_wait_screen reference "news.announce.newusers"  # the last thing drawn
menu_screen="$(e2e_screen reference)"
[[ "$menu_screen" == *"news.announce.newusers"*"Library"*"[Q]"* ]] || fail "no start screen"
e2e_keys reference q
e2e_wait_status reference >/dev/null || exit 1

passed=0
failed=()
cases=(choice letter prompt error break terminate hangup suspend quit)
for case in "${cases[@]}"; do
    # A subshell each, so that one failure does not hide the others.
    if (exit_"$case"); then
        passed=$((passed + 1))
    else
        failed+=("$case")
    fi
done
echo "exits: $passed of ${#cases[@]} gave the terminal back${failed[*]:+; failed: ${failed[*]}}"
((${#failed[@]} == 0))
