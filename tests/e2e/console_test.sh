#!/usr/bin/env bash
# The terminal backend in a real terminal (tmux, 80x25): glyphs, colours, key
# decoding, the normal screen kept after the end, and the terminal given back
# on every way out. Drives the small console demo program.
source "$(dirname "$0")/lib.sh"

demo="$BIN_DIR/consoledemo"
[[ -x "$demo" ]] || fail "no $demo"
work="$E2E_WORK/run"
mkdir -p "$work"

start_demo() {
    e2e_run "$1" "$work" "$demo"
    e2e_wait_screen "$1" "Console demo: q ends"
}

# Row N's text without the frame's two borders and the blank before them.
inner() { e2e_row "$1" "$2" | sed 's/^║ //; s/ *║$//'; }

expect_row() {  # name, row, expected inner text
    local got
    got="$(inner "$1" "$2")"
    [[ "$got" == "$3" ]] || fail "row $2: expected [$3], got [$got]"
}

keys_shown() { inner "$1" 20; }

# Polls for the codes row to read exactly `expected`.
expect_keys() {
    local name="$1" expected="$2"
    e2e_poll keys_are "$name" "$expected" || fail "keys row: expected [$expected], got [$(keys_shown "$name")]"
}
keys_are() { [[ "$(keys_shown "$1")" == "$2" ]]; }

# --- standard input not a terminal: the same keys, nothing shown ------------
piped() {  # bytes (printf format), expected status, expected standard output
    local out status
    out="$(printf "$1" | (cd "$work" && "$demo") 2>&1)"
    status=$?
    [[ "$status" == "$2" && "$out" == $3 ]] ||
        fail "piped $(printf '%q' "$1"): status $status, output [$out]; expected $2 [$3]"
}
piped 'ab\033[Aq' 0 ''
piped 'ab' 254 ''                      # input ended
piped 'a\003b' 255 ''                  # Ctrl-C: "^C" goes to the screen model only
piped '\033[A\033ee' 2 'Runtime error 002 at *'  # ESC e is Alt-E, then e

# --- every code as its glyph, the colours, the keys, a normal end ----------
start_demo glyphs
[[ "$(e2e_tmux display -p -t glyphs '#{alternate_on}')" == 0 ]] || fail "drawn on the alternate screen"
[[ "$(e2e_row glyphs 1)" == "╔"*"╗" ]] || fail "top frame row: $(e2e_row glyphs 1)"
[[ "$(e2e_row glyphs 25)" == "╚"*"╝" ]] || fail "bottom frame row: $(e2e_row glyphs 25)"
expect_row glyphs 4 "00:  ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
expect_row glyphs 7 "60: \`abcdefghijklmnopqrstuvwxyz{|}~⌂"
expect_row glyphs 8 "80: ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
expect_row glyphs 9 "A0: áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
expect_row glyphs 10 "C0: └┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
expect_row glyphs 11 "E0: αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■"$'\xc2\xa0'  # 0xFF: no-break space

# DOS red (4) is ANSI red (31), DOS blue (1) ANSI blue (34); bright ones via 90-97.
colours="$(e2e_screen_colours glyphs)"
for sgr in $'\e[31mRed' $'\e[34mBlue' $'\e[36mCyan' $'\e[33mBrown' $'\e[91mLRed' $'\e[94mLBlue' \
    $'\e[41m  Red' $'\e[44m  Blue'; do
    [[ "$colours" == *"$sgr"* ]] || fail "no $(printf '%q' "$sgr") in the coloured screen"
done

e2e_keys glyphs Up Enter Left Right PPage NPage Home End IC DC F1 F10 BSpace Tab
expect_keys glyphs "0 72 13 0 75 0 77 0 73 0 81 0 71 0 79 0 82 0 83 0 59 0 68 8 9"
e2e_keys glyphs c  # a fresh codes row
expect_keys glyphs ""
# DEL, CR LF as one ENTER, CR, Ctrl-Up, SS3 F1, PgUp, an unknown sequence
# swallowed, é and ☺ back to their codes, then a lone ESC.
e2e_hex glyphs 7f 0d 0a 0d 1b 5b 31 3b 35 41 1b 4f 50 1b 5b 35 7e 1b 5b 39 39 7a c3 a9 e2 98 ba
e2e_keys glyphs Escape
expect_keys glyphs "8 13 13 0 72 0 59 0 73 130 1 27"
e2e_keys glyphs l
e2e_wait_screen glyphs "Line: "
e2e_keys glyphs 'ab' BSpace 'c' Enter
e2e_wait_screen glyphs "Got: [ac]"
e2e_keys glyphs q
e2e_expect_status glyphs 0
e2e_expect_tty_restored glyphs
e2e_wait_screen glyphs "Bye."
[[ "$(e2e_row glyphs 1)" == "╔"*"╗" ]] || fail "the final screen did not stay"

# --- Ctrl-C: "^C" at the cursor, status 255 --------------------------------
start_demo break
e2e_keys break 'x'
expect_keys break "120"
e2e_keys break C-c  # the terminal drops typed-ahead keys on an interrupt: x first
e2e_expect_status break 255
e2e_expect_tty_restored break
e2e_wait_screen break "120 ^C"

# --- a run-time error: the message is readable after the screen -------------
start_demo error
e2e_keys error 'e'
e2e_expect_status error 2
e2e_expect_tty_restored error
e2e_wait_screen error "Runtime error 002 at "
e2e_screen_has error "Console demo: q ends" || fail "the screen before the error did not stay"

# --- SIGTERM and SIGHUP -----------------------------------------------------
start_demo terminate
kill -TERM "$(e2e_pid terminate)"
e2e_expect_status terminate 143
e2e_expect_tty_restored terminate

start_demo hangup
kill -HUP "$(e2e_pid hangup)"
e2e_expect_status hangup 129
e2e_expect_tty_restored hangup

# A real hang-up: the terminal disappears; the program must end at once, not
# spin or block on the dead terminal.
start_demo dropped
pid="$(e2e_pid dropped)"
e2e_tmux kill-session -t dropped
E2E_LAST=""
e2e_poll eval "! kill -0 $pid 2>/dev/null" || fail "the program outlived its terminal"
# 129 when SIGHUP came (the shell's death sends it), else 254 for the end of input.
status="$(e2e_wait_status dropped)"
[[ "$status" == 129 || "$status" == 254 ]] || fail "a dropped line ended with $status"

# --- too small a terminal: a notice, keys ignored, then a redraw ------------
start_demo resize
e2e_tmux resize-window -t resize -x 60 -y 20
e2e_wait_screen resize "This program needs a terminal of at least 80 x 25; this one"
[[ "$(e2e_row resize 2)" == "is 60 x 20." ]] || fail "the notice is not broken between words"
# Nothing shows that they were read: the program's count of bytes read does.
read_before="$(e2e_bytes_read resize)"
e2e_keys resize 'x' Up  # 1 + 3 bytes
e2e_poll eval '(( $(e2e_bytes_read resize) >= read_before + 4 ))' ||
    fail "the keys sent during the notice were not read"
e2e_tmux resize-window -t resize -x 80 -y 25
e2e_wait_screen resize "Console demo: q ends"
expect_row resize 4 "00:  ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
e2e_keys resize 'y'
expect_keys resize "121"  # neither x nor Up got through while the notice showed
e2e_keys resize q
e2e_expect_status resize 0
e2e_expect_tty_restored resize

# --- Ctrl-Z: the terminal given back while stopped, redrawn on continue -----
start_demo suspend
pid="$(e2e_pid suspend)"
tty="$(e2e_tmux display -p -t suspend '#{pane_tty}')"
kill -TSTP "$pid"
stopped() { [[ "$(ps -o stat= -p "$pid")" == T* ]]; }
e2e_poll stopped || fail "Ctrl-Z did not stop the program"
[[ "$(stty -g <"$tty")" == "$(cat "$E2E_WORK/suspend.before")" ]] ||
    fail "the terminal was not given back while stopped"
printf '\033[H\033[2Jshell' >"$tty"
e2e_wait_screen suspend "shell"
kill -CONT "$pid"
e2e_wait_screen suspend "Console demo: q ends"
[[ "$(e2e_tmux display -p -t suspend '#{alternate_on}')" == 0 ]] || fail "resumed on the alternate screen"
e2e_keys suspend 'a'
expect_keys suspend "97"
e2e_keys suspend q
e2e_expect_status suspend 0
e2e_expect_tty_restored suspend

echo "console e2e: all passed"
