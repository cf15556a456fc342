#!/usr/bin/env bash
# No control bytes on the wire. Data files and typed input holding every byte
# value 0-255 (escape sequences, BEL, BS, LF, NUL, DEL, C1 controls) must reach
# the terminal as glyphs only. Checked three ways: the raw output of the
# program (recorded with tmux pipe-pane) holds no BEL, no OSC, DCS, APC, PM or
# SOS introducer in its 7-bit or 8-bit form, no C1 byte outside valid UTF-8
# and no other control byte than the few cursor movement needs; the pane's
# title stays as it was; and the screen shows each glyph at its place, in its
# colours, with the frames whole (so no data byte moved the cursor or changed
# a colour). CR (13) and Ctrl-Z (26) are the line reader's line end and end of
# file, so they stand only there; LF alone is an ordinary character.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib.sh"

navmenu="$BIN_DIR/navmenu"
[[ -x "$navmenu" ]] || fail "no $navmenu"
tempfile='TEMPFILE.$$$'
title="e2e-wire-title"

# --- code page 437: the glyph each code must show as ----------------------------

glyph_points=(
    0020 263A 263B 2665 2666 2663 2660 2022 25D8 25CB 25D9 2642 2640 266A 266B 263C  # 00 (0: blank)
    25BA 25C4 2195 203C 00B6 00A7 25AC 21A8 2191 2193 2192 2190 221F 2194 25B2 25BC  # 10
)
for ((code = 0x20; code < 0x7F; ++code)); do glyph_points+=("$(printf '%04X' "$code")"); done
glyph_points+=(2302)  # 7F
glyph_points+=(
    00C7 00FC 00E9 00E2 00E4 00E0 00E5 00E7 00EA 00EB 00E8 00EF 00EE 00EC 00C4 00C5  # 80
    00C9 00E6 00C6 00F4 00F6 00F2 00FB 00F9 00FF 00D6 00DC 00A2 00A3 00A5 20A7 0192  # 90
    00E1 00ED 00F3 00FA 00F1 00D1 00AA 00BA 00BF 2310 00AC 00BD 00BC 00A1 00AB 00BB  # A0
    2591 2592 2593 2502 2524 2561 2562 2556 2555 2563 2551 2557 255D 255C 255B 2510  # B0
    2514 2534 252C 251C 2500 253C 255E 255F 255A 2554 2569 2566 2560 2550 256C 2567  # C0
    2568 2564 2565 2559 2558 2552 2553 256B 256A 2518 250C 2588 2584 258C 2590 2580  # D0
    03B1 00DF 0393 03C0 03A3 03C3 00B5 03C4 03A6 0398 03A9 03B4 221E 03C6 03B5 2229  # E0
    2261 00B1 2265 2264 2320 2321 00F7 2248 00B0 2219 00B7 221A 207F 00B2 25A0 00A0  # F0
)
glyph=()
for ((code = 0; code < 256; ++code)); do printf -v 'glyph[code]' "\\u${glyph_points[code]}"; done

# --- byte lists -------------------------------------------------------------------

range() { seq "$1" "$2"; }                 # decimal values from A to B
text() { printf '%s' "$1" | od -An -tu1; }  # the values of a text's bytes
esc=27 bel=7 st="27 92"                    # ESC, BEL, ESC \

put() {  # file, values...: appends the bytes
    local file="$1" value octal out=""
    shift
    for value in "$@"; do
        printf -v octal '\\%03o' "$value"
        out+="$octal"
    done
    printf "$out" >>"$file"
}
glyphs() {  # values... -> the glyphs they show as; TAB left out with -t first
    local skip_tab=0 value out=""
    [[ "${1:-}" == -t ]] && skip_tab=1 && shift
    for value in "$@"; do
        ((skip_tab && value == 9)) && continue
        out+="${glyph[value]}"
    done
    printf '%s' "$out"
}
pad() {  # text, width: blanks up to the width (in characters)
    local s="$1"
    while ((${#s} < $2)); do s+=" "; done
    printf '%s' "$s"
}
trim() { local s="$1"; printf '%s' "${s%"${s##*[! ]}"}"; }
vals() { local list="$1[@]"; printf '%s ' "${!list}"; }  # the values of the list named

declare -A tried  # every value that a data file carries
note() { local v; for v in "$@"; do tried[$v]=1; done; }

# Escape sequences that would set a title, ring, clear, colour, move, reset...
seq7=($esc $(text ']0;X') $bel $esc $(text 'Pq') $st $esc $(text '_A') $st $esc $(text '^M') $st
    $esc $(text '[2J') $esc $(text '[31m') $bel 8 8)
move7=($esc $(text '[H') $esc $(text '[10;10H') $esc $(text 'c') $esc 55 $esc 56 $esc 68 $esc 77)
seq8=(155 $(text '2J') 157 $(text '0;X') $bel 144 $(text 'q') 156 159 $(text 'A') 156 158 152)
controls=($(range 0 12) $(range 14 25))  # C0 but CR and Ctrl-Z
high_controls=($(range 27 31) 127)

# The room: its name (CURROOM.$$$ and the header line) from the second
# character on is what the TOPIC box shows, 25 characters.
room=(${controls[@]})
# Department names (columns 4 to 43) and their offers (columns 13 to 71).
dept1=(${high_controls[@]} $(range 128 159))
offer1=($(range 32 90))
dept2=($(range 160 199))
offer2=($(range 91 126) ${seq8[@]})
dept3=($(range 200 239))
offer3=(${seq7[@]} ${controls[@]})
dept4=($(range 240 255) ${move7[@]})
offer4=(${move7[@]} ${high_controls[@]} ${seq8[@]})
# Use list topics: a name (shown up to its first blank, "/" or "*", tabs left
# out) and a description (on the bar). The first is a newsgroup whose name
# holds the C0 controls, TAB and NUL included. A name of 41 characters ends at
# column 48; the blank after it is written too, so the divider stays whole.
# A topic line keeps 100 characters, so such a name leaves 58 to its description.
name1=($(text 'alt.') ${controls[@]} ${high_controls[@]})
desc1=($(range 128 187))
name2=($(text 'comp.x/'))
desc2=($(range 188 247))
name3=($(text 'sci.') $(range 128 164))
desc3=($(range 248 255) ${controls[@]} ${high_controls[@]} ${seq7[@]:0:7} 157 155)
name4=($(text 'rec.') $(range 165 201))
desc4=($(range 33 90))
name5=($(text 'soc.') $(range 202 238))
desc5=($(range 93 126) ${move7[@]})
name6=($(text 'talk.') $(range 239 255) $(range 33 41) $(range 43 46) $(range 48 53))
desc6=(${seq8[@]} ${seq7[@]})
# The group listing of comp.x in GEN1.
group1=($(text 'comp.x.') ${controls[@]} ${high_controls[@]})
gdesc1=($(range 128 187))
group2=($(text 'comp.x.') $(range 128 161))
gdesc2=($(range 163 220))
group3=($(text 'comp.x.') $(range 223 255))
gdesc3=($(range 33 91))
group4=($(text 'comp.x.') $(range 93 126))
gdesc4=(${seq7[@]} ${seq8[@]})

write_data() {  # directory
    local d="$1" crlf="13 10" blank=32 dash=45
    mkdir -p "$d"
    : >"$d/CURROOM.\$\$\$"
    put "$d/CURROOM.\$\$\$" $(text R) ${room[@]} $crlf
    printf 'trn\r\n' >"$d/READER.\$\$\$"
    local s="$d/sample.txt" k
    : >"$s"
    put "$s" $(text R) ${room[@]} $crlf
    for k in 1 2 3 4; do
        put "$s" $blank $blank $dash $(vals dept$k) $crlf $(text '    offers: ') $(vals offer$k) $crlf
    done
    put "$s" $(text '+++') $crlf $(text beginuse) $crlf
    for k in 1 2 3 4 5 6; do put "$s" $(vals name$k) $blank $(vals desc$k) $crlf; done
    put "$s" $(text 'end.') $crlf
    # Ctrl-Z ends the file: what follows must never be read, let alone shown.
    put "$s" 26 $esc $(text ']0;LEAK') $bel $crlf $(text '+++') $crlf
    local g="$d/GEN1"
    : >"$g"
    put "$g" $(text begincomp) $crlf
    for k in 1 2 3 4; do put "$g" $(vals group$k) $blank $(vals gdesc$k) $crlf; done
    put "$g" $(text 'end.') $crlf
}
note ${room[@]} 13 26
for list in dept{1..4} offer{1..4} name{1..6} desc{1..6} group{1..4} gdesc{1..4}; do
    note $(vals "$list")
done
((${#tried[@]} == 256)) || fail "the data carries only ${#tried[@]} byte values"

# --- the screen as it must be ---------------------------------------------------------

legend=(
    "[L]      -Launch Manually   " "[TAB]    -Toggle News/Dept  " "↑↓       -Select            "
    "PgDn/PgUp-Next/Previous Page" "←        -Previous Directory" "[ENTER]  -Choose Entry      "
    "[T]      -Main Topics Menu  " "[F]      -File Box          " "[M]      -Mailox            "
    "[Q]      -Logout            "
)
room_box="  $(glyphs "${room[@]}") "

# The whole screen with the news pane showing `names` (glyph texts), its cursor
# on row `marker` (1-10), `desc` on the bar, the departments without a cursor.
expected_screen() {  # marker, desc, names...
    local marker="$1" desc="$2" row mark name box
    shift 2
    local names=("$@")
    echo "╔═══════════════════ NEWSGROUPS:═════════════════╦═════════TOPIC:═════════════╗"
    for row in {1..10}; do
        mark="      "
        ((row == marker)) && mark=" ---> "
        name="${names[row - 1]:-}"
        [[ -z "$name" ]] && mark="${mark/--->/    }"
        box="$(pad "" 28)"
        ((row == 5)) && box="$room_box"
        echo "║$(pad "$mark$name" 48)║$box║"
    done
    echo "╚════════════════════════════════════════════════╩════════════════════════════╝"
    trim " DESCRIPTION: $desc"
    echo
    echo "╔═══════════════════ DEPARTMENTS:════════════════╦═════════HELP:══════════════╗"
    for row in {1..10}; do
        name=""
        ((row <= 4)) && name="$(glyphs $(vals dept$row))"
        echo "║$(pad "      $name" 48)║${legend[row - 1]}║"
    done
    echo "╚════════════════════════════════════════════════╩════════════════════════════╝"
}
use_list=("$(glyphs -t "${name1[@]}")" "$(glyphs "${name2[@]}")" "$(glyphs "${name3[@]}")"
    "$(glyphs "${name4[@]}")" "$(glyphs "${name5[@]}")" "$(glyphs "${name6[@]}")")
group_listing=("$(glyphs -t "${group1[@]}")" "$(glyphs "${group2[@]}")" "$(glyphs "${group3[@]}")"
    "$(glyphs "${group4[@]}")")

screen_is() { [[ "$(e2e_screen "$1")" == "$2" ]]; }
wait_screen_is() {  # name, expected screen, what it is
    e2e_poll screen_is "$1" "$2" || fail "$3: $(diff <(echo "$2") <(e2e_screen "$1"))"
}
row_is() { [[ "$(e2e_row "$1" "$2")" == "$3" ]]; }
wait_row_is() {  # name, row, expected text
    e2e_poll row_is "$@" || fail "row $2: expected [$3], got [$(e2e_row "$1" "$2")]"
}

expect_colours() {  # "FG BG", row, first column, count
    local column got
    for ((column = $3; column < $3 + $4; ++column)); do
        got="${E2E_COLOURS[$column,$2]:-39 49}"
        [[ "$got" == "$1" ]] || fail "colours $got at ($column, $2), expected $1"
    done
}

# --- the output stream --------------------------------------------------------------

expect_clean_wire() {  # name
    local wire="$E2E_WORK/$1.wire" introducer
    [[ -s "$wire" ]] || fail "$1: nothing recorded"
    iconv -f UTF-8 -t UTF-8 "$wire" >/dev/null 2>&1 ||
        fail "$1: the output is not valid UTF-8 (a raw 8-bit byte got through)"
    LC_ALL=C grep -qa $'\xc2[\x80-\x9f]' "$wire" && fail "$1: a C1 control, UTF-8 encoded, in the output"
    LC_ALL=C grep -qa $'\a' "$wire" && fail "$1: BEL in the output"
    for introducer in ']' P _ '^' X; do
        LC_ALL=C grep -qaF $'\e'"$introducer" "$wire" && fail "$1: ESC $introducer in the output"
    done
    # Beyond ESC, cursor movement needs CR, LF, BS and TAB at most.
    LC_ALL=C grep -qa $'[\x01-\x06\x0b-\x0c\x0e-\x1a\x1c-\x1f\x7f]' "$wire" &&
        fail "$1: a control byte in the output: $(LC_ALL=C grep -oa $'[\x01-\x06\x0b-\x0c\x0e-\x1a\x1c-\x1f\x7f]' "$wire" | od -An -tx1 | head -3)"
    tr -d '\000' <"$wire" | cmp -s - "$wire" || fail "$1: NUL in the output"
    [[ "$(e2e_tmux display -p -t "$1" '#{pane_title}')" == "$title" ]] ||
        fail "$1: the pane title became [$(e2e_tmux display -p -t "$1" '#{pane_title}')]"
}

start_recorded() {  # name
    write_data "$E2E_WORK/$1.d"
    e2e_run_recorded "$1" "$E2E_WORK/$1.d" "$navmenu"
    e2e_tmux select-pane -t "$1" -T "$title"
}

expect_handoff() {  # name, values of the command line
    e2e_expect_status "$1" 0
    e2e_expect_tty_restored "$1"
    local expected="$E2E_WORK/$1.expected"
    : >"$expected"
    put "$expected" "${@:2}" 13 10
    cmp -s "$E2E_WORK/$1.d/$tempfile" "$expected" ||
        fail "$1: $tempfile differs: $(od -An -tu1 "$E2E_WORK/$1.d/$tempfile")"
}

# --- 1. the data: topics, descriptions, departments, offers, a group listing ------------

start_recorded data
start_screen="$(expected_screen 1 "$(glyphs "${desc1[@]}")" "${use_list[@]}")"
wait_screen_is data "$start_screen" "start screen"
e2e_colour_grid data
expect_colours "97 40" 6 53 25                            # TOPIC box
expect_colours "97 40" 2 8 $((${#name1[@]} - 1))          # newsgroup names: white
expect_colours "32 40" 3 8 ${#name2[@]}                   # comp.x/: green
for row in 4 5 6 7; do expect_colours "97 40" "$row" 8 41; done
expect_colours "97 41" 13 15 60                           # the description
for row in 15 16 17 18; do expect_colours "91 40" "$row" 8 36; done  # departments
expect_colours "97 44" 1 1 20                             # the frames, whole
expect_colours "97 44" 1 33 27
expect_colours "97 44" 1 66 14
expect_colours "97 44" 12 1 79
expect_colours "97 44" 14 1 20
expect_colours "97 44" 14 34 26
expect_colours "97 44" 14 65 15
expect_colours "97 44" 25 1 79
for row in {2..11} {15..24}; do
    expect_colours "97 44" "$row" 1 1
    expect_colours "97 44" "$row" 50 1
    expect_colours "97 44" "$row" 79 1
done

# Each topic's description on the bar.
for k in 2 3 4 5 6; do
    e2e_keys data Down
    wait_row_is data 13 "$(trim " DESCRIPTION: $(glyphs $(vals desc$k))")"
done
e2e_colour_grid data
expect_colours "97 41" 13 15 ${#desc6[@]}

# Each department's offer, with the department pane's cursor on it.
e2e_keys data Tab
for k in 1 2 3 4; do
    ((k > 1)) && e2e_keys data Down
    offer=($(vals offer$k))
    wait_row_is data 13 "$(trim " DESCRIPTION: $(glyphs "${offer[@]}")")"
    wait_row_is data $((14 + k)) "║ ---> $(pad "$(glyphs $(vals dept$k))" 42)║${legend[k - 1]}║"
    e2e_colour_grid data
    expect_colours "97 41" 13 15 ${#offer[@]}
done

# Back in the news pane, the group listing of comp.x.
e2e_keys data Tab
wait_screen_is data "$(expected_screen 6 "$(glyphs "${desc6[@]}")" "${use_list[@]}")" "back from the departments"
e2e_keys data Up Up Up Up
wait_row_is data 3 "║ ---> $(pad "${use_list[1]}" 42)║$(pad "" 28)║"
e2e_keys data Enter
wait_screen_is data "$(expected_screen 1 "$(glyphs "${gdesc1[@]}")" "${group_listing[@]}")" "group listing"
e2e_colour_grid data
for k in 0 1 2 3; do expect_colours "97 40" $((k + 2)) 8 ${#group_listing[k]}; done
for k in 2 3 4; do
    e2e_keys data Down
    wait_row_is data 13 "$(trim " DESCRIPTION: $(glyphs $(vals gdesc$k))")"
done
e2e_keys data Up Up
wait_row_is data 13 "$(trim " DESCRIPTION: $(glyphs "${gdesc2[@]}")")"
# No newsgroup's name holds such bytes: ENTER hands nothing off, and q then does.
e2e_keys data Enter q
expect_handoff data $(text logout)
expect_clean_wire data

# --- 2. a newsgroup named with control bytes: nothing handed off ------------------------

start_recorded controls
wait_screen_is controls "$start_screen" "start screen"
e2e_keys controls Enter q
expect_handoff controls $(text logout)
expect_clean_wire controls

# --- 3. bytes typed at the manual prompt -----------------------------------------------

utf8_of() {  # values... -> the UTF-8 bytes of their glyphs, in hex for send-keys -H
    glyphs "$@" | od -An -tx1
}
hex() { printf '%x ' "$@"; }

start_recorded typed
wait_screen_is typed "$start_screen" "start screen"
e2e_keys typed l
wait_row_is typed 1 "enter Unix command:"
typed_tried=()
# The prompt takes 60 characters at most: the bytes go in batches, each
# batch's echo checked on row 2 and then taken back with Backspace.
take_back() {  # name, count
    local n
    for ((n = 0; n < $2; ++n)); do e2e_hex "$1" 08; done
    wait_row_is "$1" 2 ""
}
echoed() {  # expected row 2: checked white on black, then taken back
    wait_row_is typed 2 "$1"
    e2e_colour_grid typed
    expect_colours "97 40" 2 1 ${#1}
    take_back typed ${#1}
}
# Glyphs as a UTF-8 terminal sends them: each gives its code and is echoed.
e2e_hex typed $(utf8_of $(range 127 186))
echoed "$(glyphs $(range 127 186))"
e2e_hex typed $(utf8_of $(range 187 246))
echoed "$(glyphs $(range 187 246))"
e2e_hex typed $(utf8_of $(range 247 255))
# Raw 8-bit bytes are no UTF-8: nothing. Nor are the C0 controls that are no
# key of their own, UTF-8 encoded C1 controls, or XOFF and XON (the terminal's own).
e2e_hex typed $(hex $(range 128 255))
typed_tried+=($(range 128 255))
typed_c0=(0 1 2 4 5 6 7 9 11 12 14 15 16 18 20 21 22 23 24 25 29 30 31)
e2e_hex typed $(hex ${typed_c0[@]}) c2 80 c2 9b c2 9d c2 9f 13 11
typed_tried+=(${typed_c0[@]} 17 19)
# Escape sequences: keys or nothing; what follows ESC ] is text.
e2e_hex typed $(hex ${seq7[@]:0:30} ${move7[@]})
typed_tried+=(${seq7[@]:0:30} ${move7[@]})
echoed "$(glyphs $(range 247 255))0;XqAM"
e2e_hex typed $(hex $(range 32 86))
echoed "$(glyphs $(range 32 86))"
e2e_hex typed $(hex $(range 87 126))
typed_tried+=($(range 32 126))
# BS and DEL take back what was typed.
e2e_hex typed $(hex $(text 'XY') 8 127)
typed_tried+=(8 127)
echoed "$(trim "$(glyphs $(range 87 126))")"
# Past 60 characters nothing more is taken: what shows is what is kept.
e2e_hex typed $(utf8_of $(range 127 190))
wait_row_is typed 2 "$(glyphs $(range 127 186))"
e2e_hex typed 0a  # LF alone ends the line as ENTER does
typed_tried+=(10)
expect_handoff typed $(range 127 186)  # the 60 characters shown, as code page 437
expect_clean_wire typed
declare -A typed_set
for v in "${typed_tried[@]}"; do typed_set[$v]=1; done

echo "wire e2e: all checks passed; byte values tried: ${#tried[@]} in the data files" \
    "(254 drawn, 13 as line end, 26 as end of file), ${#typed_set[@]} typed at the prompt" \
    "(all but 3, 13, 26 and 28: CR is the ENTER of the other runs; 3, 26 and 28 are the" \
    "terminal's signal keys, in exits_test)"
