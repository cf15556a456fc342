#!/usr/bin/env bash
# The man pages: every installed program has one, groff formats each without
# a single warning, and what they state of the programs' surface still holds:
# the tools' and ravlo's synopses match their usage text, navmenu and
# navmenu-setup take no arguments, and every exit status the programs can end
# with is listed.
source "$(dirname "$0")/lib.sh"
: "${SOURCE_DIR:?SOURCE_DIR must name the source tree}"
command -v groff >/dev/null || fail "groff is missing (Debian package groff-base; see scripts/deps.sh)"

man_dir="$SOURCE_DIR/man"

# The page as plain text, unfilled lines kept whole.
render() { LC_ALL=C.UTF-8 groff -man -Tascii -P-c -P-b -P-u -rLL=200n "$1" 2>/dev/null; }

# The lines of section $2 of rendered page $1, blanks trimmed, empty lines left out.
section() {
    render "$1" | awk -v name="$2" '
        /^[A-Z]/ { inside = ($0 == name); next }
        inside { gsub(/^[ \t]+|[ \t]+$/, ""); gsub(/[ \t]+/, " "); if ($0 != "") print }'
}

# --- Every page formats without warnings -------------------------------------

for page in "$man_dir"/*.1 "$man_dir"/*.5; do
    for device in ps ascii utf8; do
        warnings=$(LC_ALL=C.UTF-8 groff -ww -z -man -T"$device" "$page" 2>&1) ||
            fail "groff -T$device failed on $(basename "$page"): $warnings"
        [[ -z "$warnings" ]] || fail "groff -ww -T$device on $(basename "$page"):"$'\n'"$warnings"
    done
    # man(1) adds its own preprocessing (preconv); where it is installed, it too must be quiet.
    if command -v man >/dev/null; then
        warnings=$(LC_ALL=C.UTF-8 MANROFFOPT=-ww MANWIDTH=80 man -l "$page" 2>&1 >/dev/null)
        [[ -z "$warnings" ]] || fail "man -l $(basename "$page"):"$'\n'"$warnings"
    fi
done

# --- Every program has its page, with the sections a reader looks for --------

# setup is installed as navmenu-setup, the name its page carries.
programs=(navmenu navmenu-setup ravlo)
for source in "$SOURCE_DIR"/tools/*.cpp; do programs+=("$(basename "$source" .cpp)"); done
for program in "${programs[@]}"; do
    page="$man_dir/$program.1"
    [[ -f "$page" ]] || fail "no man page for $program: man/$program.1"
    grep -q "^\.TH ${program^^} 1 " "$page" || fail "$program.1: .TH does not name ${program^^} in section 1"
    [[ "$(section "$page" NAME)" == "$program - "* ]] || fail "$program.1: NAME does not begin with \"$program -\""
    required=(NAME SYNOPSIS DESCRIPTION "EXIT STATUS" ENVIRONMENT EXAMPLES "SEE ALSO")
    [[ $program == navmenu || $program == navmenu-setup || $program == ravlo ]] && required+=(FILES)
    [[ $program == navmenu ]] && required+=(KEYS)
    for heading in "${required[@]}"; do
        grep -q "^\.SH \"\{0,1\}$heading\"\{0,1\}\$" "$page" || fail "$program.1 has no section $heading"
    done
done

# --- The file formats have their pages in section 5 ---------------------------

formats=("$man_dir"/*.5)
[[ ${#formats[@]} -ge 3 && -f ${formats[0]} ]] || fail "fewer than three pages of file formats in man/*.5"
for page in "${formats[@]}"; do
    name=$(basename "$page" .5)
    grep -q "^\.TH ${name^^} 5 " "$page" || fail "$name.5: .TH does not name ${name^^} in section 5"
    [[ "$(section "$page" NAME)" == "$name - "* ]] || fail "$name.5: NAME does not begin with \"$name -\""
    for heading in NAME DESCRIPTION EXAMPLES "SEE ALSO"; do
        grep -q "^\.SH \"\{0,1\}$heading\"\{0,1\}\$" "$page" || fail "$name.5 has no section $heading"
    done
done
for file in sample.txt PART1 'CURROOM.$$$' 'READER.$$$' 'YOURINFO.$$$' 'TEMPFILE.$$$'; do
    grep -qF "$file" "${formats[@]}" || fail "no page of man/*.5 describes $file"
done

# Every page of ours that a page refers to exists.
for page in "$man_dir"/*.1 "$man_dir"/*.5; do
    for ref in $(sed -n 's/^\.BR \(navmenu[^ ]*\|buildlistings\|checkdata\) (\([15]\)).*/\1.\2/p' "$page"); do
        ref=${ref//\\-/-}
        [[ -f "$man_dir/$ref" ]] || fail "$(basename "$page") refers to $ref, which is not in man/"
    done
done

# --- Synopses ------------------------------------------------------------------

# navmenu and navmenu-setup read no arguments: the synopsis is the name alone.
for program in navmenu navmenu-setup; do
    synopsis=$(section "$man_dir/$program.1" SYNOPSIS)
    [[ "$synopsis" == "$program" ]] || fail "$program.1 SYNOPSIS: [$synopsis], expected the name alone"
done

# A tool's usage text (asked for with --help, which a tool without that option
# answers with its usage error) names each of its forms; the synopsis must list
# the same forms.
for source in "$SOURCE_DIR"/tools/*.cpp ravlo; do
    tool=$(basename "$source" .cpp)
    [[ -x "$BIN_DIR/$tool" ]] || fail "no $BIN_DIR/$tool"
    forms=$("$BIN_DIR/$tool" --help 2>&1 </dev/null | awk -v tool="$tool" '
        tolower($0) ~ /^([^ ]*: )?usage: / { sub(/^.*[Uu]sage: /, ""); print; more = 1; next }
        more && $0 ~ "^[ \t]+" tool "( |$)" { sub(/^[ \t]+/, ""); print; next }
        { more = 0 }' | sed 's/[ \t]\+/ /g; s/ $//')
    [[ -n "$forms" ]] || fail "$tool printed no usage text for --help"
    synopsis=$(section "$man_dir/$tool.1" SYNOPSIS)
    [[ "$synopsis" == "$forms" ]] ||
        fail "$tool.1 SYNOPSIS does not match the usage text:"$'\n'"page:  $synopsis"$'\n'"usage: $forms"
done

# --- Exit statuses ---------------------------------------------------------------

# The statuses of the console's own ways out, and the run-time error numbers.
statuses=$(sed -n 's/^inline constexpr int kStatus[A-Za-z]* = \([0-9]\+\);.*/\1/p' \
    "$SOURCE_DIR/platform/console.h")
errors=$(sed -n '/^int runtimeErrorNumber/,/^}/s/.*return \([0-9]\+\);.*/\1/p' \
    "$SOURCE_DIR/platform/linefile.cpp")
[[ -n "$statuses" && -n "$errors" ]] || fail "cannot read the exit statuses from platform/"
# ravlo ends as the console does, and with 1 (could not start, or the
# connection went) and 2 (usage) of its own.
for program in navmenu navmenu-setup ravlo; do
    listed=$(section "$man_dir/$program.1" "EXIT STATUS")
    own=$([[ $program == ravlo ]] && echo 1 2)
    for number in 0 $own $statuses $errors; do
        grep -qE "^($number|([0-9]+, )*$number(, [0-9]+)*)( |$)" <<<"$listed" ||
            fail "$program.1 EXIT STATUS does not list $number"
    done
done

echo "man e2e: all checks passed"
