#!/usr/bin/env bash
# The terminal as a new user meets it: an 80x24 terminal (the menu and setup),
# one that cannot place the cursor, a light background, the shell's prompt
# after Ctrl-C and after a run-time error, an escape sequence split by a slow
# line, no alternate screen on the wire, and every pair of colours on a
# terminal of eight colours and 64 pairs.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib.sh"

navmenu="$BIN_DIR/navmenu"
demo="$BIN_DIR/consoledemo"
[[ -x "$navmenu" && -x "$demo" ]] || fail "no $navmenu or $demo"

# Trailing blanks too: a cell at the end of a row has colours like any other.
e2e_screen_colours() { e2e_tmux capture-pane -p -e -N -t "$1"; }

start() {  # name, command... (in a fresh copy of the example data)
    local name="$1"
    shift
    e2e_write_example "$E2E_WORK/$name.d"
    e2e_run "$name" "$E2E_WORK/$name.d" "$@"
}

# A shell that shows its prompt after the program, as a login shell would.
printf 'trap true INT\n"$@"\nprintf "prompt$ "\n' >"$E2E_WORK/prompt.sh"

row_is() { [[ "$(e2e_row "$1" "$2")" == "$3" ]]; }
wait_row() {  # name, row, text
    e2e_poll row_is "$@" || fail "row $2: expected [$3], got [$(e2e_row "$1" "$2")]"
}

bottom_border="╚════════════════════════════════════════════════╩════════════════════════════╝"

# --- 80x24: all but the department pane's bottom border ---------------------------

E2E_ROWS=24 start short "$navmenu"
e2e_wait_screen short "[Q]      -Logout"
[[ "$(e2e_row short 1)" == "╔"*"NEWSGROUPS:"*"╗" ]] || fail "80x24: top row $(e2e_row short 1)"
[[ "$(e2e_row short 24)" == "║"*"[Q]      -Logout            ║" ]] ||
    fail "80x24: last row $(e2e_row short 24)"
[[ "$(e2e_row short 12)" == "$bottom_border" ]] || fail "80x24: the news pane's border is missing"
e2e_keys short Down
wait_row short 3 "║ ---> comp.text/                                ║                            ║"
e2e_tmux resize-window -t short -x 80 -y 23
e2e_wait_screen short "Ctrl-C to leave"
e2e_keys short C-c
e2e_expect_status short 255
e2e_expect_tty_restored short

# setup at 80x24: the 24 rows that hold the cursor, first the top ones, then,
# with the cursor on the last row, all but the first.
mkdir -p "$E2E_WORK/setup24"
E2E_ROWS=24 e2e_run setup24 "$E2E_WORK/setup24" "$BIN_DIR/setup"
e2e_wait_screen setup24 "Please type your user i.d."
[[ "$(e2e_row setup24 1)" == "RAVLO SETUP" ]] || fail "setup 80x24: row 1 [$(e2e_row setup24 1)]"
for answer in jdoe jdoe@example.net 5551234; do
    e2e_keys setup24 -l "$answer"
    e2e_keys setup24 Enter
done
e2e_keys setup24 1
e2e_keys setup24 2
e2e_wait_screen setup24 "at the end of the pathname"
wait_row setup24 23 'note: DO NOT INCLUDE a "\" at the end of the pathname'
[[ "$(e2e_row setup24 1)" == "" && "$(e2e_cursor setup24)" == "1 24" ]] ||
    fail "setup 80x24: row 1 [$(e2e_row setup24 1)], cursor $(e2e_cursor setup24)"
e2e_keys setup24 -l 'c:\ravlo'
e2e_keys setup24 Enter
e2e_expect_status setup24 0
e2e_wait_screen setup24 "<baudrate> = 300"

# --- a terminal that cannot place the cursor: one line, status 253, nothing drawn ---
# (for a program of the full screen alone; the menu and setup show plain lines
# there instead: access_test.sh)

mkdir -p "$E2E_WORK/dumb.d"
E2E_TERM=dumb e2e_run_recorded dumb "$E2E_WORK/dumb.d" \
    sh -c 'exec "$0" 2>"$1"' "$demo" "$E2E_WORK/dumb.err"
e2e_expect_status dumb 253
e2e_expect_tty_restored dumb
[[ "$(wc -l <"$E2E_WORK/dumb.err")" == 1 && "$(cat "$E2E_WORK/dumb.err")" == *"TERM=dumb"* ]] ||
    fail "dumb: standard error: $(cat "$E2E_WORK/dumb.err")"
[[ ! -s "$E2E_WORK/dumb.wire" ]] || fail "dumb: the screen got $(od -c "$E2E_WORK/dumb.wire" | head -3)"

# --- light background: every cell in the menu's colours, the terminal's after -------

start light sh "$E2E_WORK/prompt.sh" "$navmenu"
e2e_tmux set -p -t light window-style 'fg=black,bg=white'
e2e_wait_screen light "news.announce.newusers"
e2e_colour_grid light
for ((row = 1; row <= 25; ++row)); do
    for ((column = 1; column <= 80; ++column)); do
        colours="${E2E_COLOURS[$column,$row]:-39 49}"
        [[ "$colours" != *" 49" ]] ||
            fail "light: ($column, $row) shows the terminal's background ($colours)"
        [[ "$colours" != "39 "* || "$(e2e_cells light "$column" "$row" 1)" == " " ]] ||
            fail "light: ($column, $row) shows a glyph in the terminal's foreground"
    done
done
e2e_keys light q
e2e_expect_status light 0
e2e_wait_screen light 'prompt$'
e2e_colour_grid light
expect_prompt_colours() {
    local column row="$1"
    for ((column = 1; column <= 7; ++column)); do
        [[ "${E2E_COLOURS[$column,$row]:-39 49}" == "39 49" ]] ||
            fail "light: the prompt at ($column, $row) is in ${E2E_COLOURS[$column,$row]}"
    done
}
expect_prompt_colours "$(e2e_cursor light | cut -d' ' -f2)"
# What runs after the hand-off shows in the pane's colours on every cell: the
# menu's end cleared the screen in them.
[[ "$(e2e_screen_colours light)" != *$'\e['* ]] ||
    fail "light: after the menu, cells in its colours: $(e2e_screen_colours light | cat -v | head -3)"

# --- the prompt on a clean line below the menu: Ctrl-C, a run-time error ---------

expect_below_menu() {  # name, message
    local last
    e2e_wait_screen "$1" 'prompt$'
    last="$(e2e_screen "$1" | grep -n 'prompt\$' | cut -d: -f1)"
    [[ "$(e2e_row "$1" "$((last - 1))")" == "$2" ]] ||
        fail "$1: the row above the prompt is [$(e2e_row "$1" "$((last - 1))")], expected [$2]"
    [[ "$(e2e_row "$1" "$((last - 2))")" == "$bottom_border" ]] ||
        fail "$1: the message is not right below the menu: [$(e2e_row "$1" "$((last - 2))")]"
    [[ "$(e2e_row "$1" "$last")" == 'prompt$' ]] || fail "$1: the prompt shares its row"
}

start break sh "$E2E_WORK/prompt.sh" "$navmenu"
e2e_wait_screen break "news.announce.newusers"
e2e_keys break C-c
expect_below_menu break "^C"

start error sh "$E2E_WORK/prompt.sh" "$navmenu"
rm "$E2E_WORK/error.d/GEN1"
e2e_wait_screen error "news.announce.newusers"
e2e_keys error Enter  # comp*: its listing is gone
expect_below_menu error 'Runtime error 002 at openRead GEN1.'

# --- an escape sequence split by 300 ms still moves the cursor -------------------

start split "$navmenu"
e2e_wait_screen split "news.announce.newusers"
e2e_hex split 1b
sleep 0.3
e2e_hex split 5b 42
wait_row split 3 "║ ---> comp.text/                                ║                            ║"

# --- the output stream never switches to the alternate screen -----------------------

e2e_write_example "$E2E_WORK/stream.d"
e2e_run_recorded stream "$E2E_WORK/stream.d" "$navmenu"
e2e_wait_screen stream "news.announce.newusers"
e2e_keys stream Down Tab
e2e_wait_screen stream " ---> Library"
kill -TSTP "$(e2e_pid stream)"
sleep 0.2
kill -CONT "$(e2e_pid stream)"
e2e_keys stream q
e2e_expect_status stream 0
LC_ALL=C grep -qaE $'\e\\[\\?(1049|1047|47)[hl]' "$E2E_WORK/stream.wire" &&
    fail "an alternate-screen switch in the output"

# --- eight colours, 64 pairs: all 128 pairs of foreground and background ------------

E2E_TERM=xterm start pairs "$demo"
e2e_wait_screen pairs "Console demo: q ends"
e2e_keys pairs p
e2e_poll e2e_screen_has pairs "oooooooooooooooooooooooooooooooo" || fail "no pairs drawn"
e2e_colour_grid pairs
ansi=(0 4 2 6 1 5 3 7)  # DOS colour numbers to ANSI ones
for ((back = 0; back < 8; ++back)); do
    for ((fore = 0; fore < 16; ++fore)); do
        column=$((3 + (back % 2) * 16 + fore)) row=$((16 + back / 2))
        want="3${ansi[fore % 8]} 4${ansi[back]}"
        [[ "$(e2e_colour_at "$column" "$row")" == "$want" ]] ||
            fail "pairs: fore $fore on back $back shows $(e2e_colour_at "$column" "$row"), expected $want"
    done
done
e2e_keys pairs q
e2e_expect_status pairs 0

echo "terminal e2e: all passed"
