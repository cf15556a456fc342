#!/usr/bin/env bash
# The state directory is the user's alone: ravlo, started where there are no
# data, runs navmenu there only when nobody else can have planted what the
# menu reads. Each planted case is refused with one line saying what to mend
# (status 1, navmenu never run), or mended where ravlo can (a directory of the
# user's own made 0700, a data link pointing elsewhere put back).
source "$(dirname "$0")/lib.sh"
: "${SOURCE_DIR:?SOURCE_DIR must name the source tree}"

# A prefix of ravlo and navmenu beside the demo data, as an install lays it out.
prefix="$E2E_WORK/prefix"
mkdir -p "$prefix/bin" "$prefix/share/navmenu" "$E2E_WORK/elsewhere"
cp "$BIN_DIR/ravlo" "$BIN_DIR/navmenu" "$prefix/bin/"
cp -r "$SOURCE_DIR/data/demo" "$prefix/share/navmenu/demo"
demo="$prefix/share/navmenu/demo"
other=65534  # nobody
as_root=0
[[ "$(id -u)" == 0 ]] && as_root=1

# Plants case NAME in STATE (XDG_STATE_HOME: the state directory is STATE/ravlo).
plant() {  # name state
    local dir="$2/ravlo"
    mkdir -p "$2"
    case "$1" in
        open-to-all) mkdir -m 0777 "$dir" && chmod 0777 "$dir" ;;
        other-owner) mkdir "$dir" && chown "$other" "$dir" ;;
        link-to-other)
            mkdir "$E2E_WORK/$1-target" && chown "$other" "$E2E_WORK/$1-target"
            ln -s "$E2E_WORK/$1-target" "$dir"
            ;;
        planted-sample)
            mkdir -m 0700 "$dir"
            printf ' Town Square\r\n  -Library\r\n%24sgopher; touch PLANTED-RAN\r\n' '' >"$dir/sample.txt"
            chown "$other" "$dir/sample.txt"
            ;;
        writable-reader)
            mkdir -m 0700 "$dir" && printf 'trn\r\n' >"$dir/READER.\$\$\$" && chmod 0666 "$dir/READER.\$\$\$"
            ;;
        handoff-directory) mkdir -m 0700 "$dir" && mkdir "$dir/TEMPFILE.\$\$\$" ;;
        link-elsewhere)
            mkdir -m 0700 "$dir"
            printf 'planted\r\n' >"$E2E_WORK/planted.txt"
            ln -s "$E2E_WORK/planted.txt" "$dir/sample.txt"
            ln -s "$E2E_WORK/planted.txt" "$dir/GEN1"
            ln -s "$E2E_WORK/planted.txt" "$dir/Sample.TXT"
            ;;
    esac
}

# One case a row: name | needs root (to own files as another user) | status |
# what ravlo's one line says (empty: it ran) .
cases=(
    "open-to-all|0|0|"
    "other-owner|1|1|is another user's: remove it, or set XDG_STATE_HOME"
    "link-to-other|1|1|is a link to a directory of another user's: remove it"
    "planted-sample|1|1|sample.txt in the state directory $E2E_WORK/planted-sample/ravlo is another user's: remove it"
    "writable-reader|0|1|READER.\$\$\$ in the state directory $E2E_WORK/writable-reader/ravlo is writable by others: remove it"
    "handoff-directory|0|1|TEMPFILE.\$\$\$ in the state directory $E2E_WORK/handoff-directory/ravlo is not a file: remove it"
    "link-elsewhere|0|0|"
)

for row in "${cases[@]}"; do
    IFS='|' read -r name root status words <<<"$row"
    if ((root && !as_root)); then
        echo "statedir e2e: $name skipped (owning a file as another user needs root)"
        continue
    fi
    state="$E2E_WORK/$name"
    plant "$name" "$state"
    said=$(cd "$E2E_WORK/elsewhere" && printf 'q' | XDG_STATE_HOME="$state" "$prefix/bin/ravlo" --local 2>&1)
    got=$?
    [[ $got == "$status" ]] || fail "$name: status $got, expected $status: $said"
    if [[ -n "$words" ]]; then
        [[ "$said" == "ravlo: "*"$words"* && "$said" != *$'\n'* ]] || fail "$name: said [$said]"
        [[ ! -e "$state/ravlo/TEMPFILE.\$\$\$" || -d "$state/ravlo/TEMPFILE.\$\$\$" ]] ||
            fail "$name: navmenu ran"
    else
        [[ "$(stat -c %a "$state/ravlo")" == 700 ]] || fail "$name: the state directory is not 0700"
        for file in sample.txt GEN1; do
            [[ "$(readlink "$state/ravlo/$file")" == "$demo/$file" ]] ||
                fail "$name: $file links to $(readlink "$state/ravlo/$file")"
        done
        [[ ! -e "$state/ravlo/Sample.TXT" ]] || fail "$name: a planted link under another case stayed"
        cmp -s "$state/ravlo/TEMPFILE.\$\$\$" <(printf 'logout\r\n') || fail "$name: navmenu did not run"
    fi
    [[ -z "$(ls -A "$E2E_WORK/elsewhere")" ]] || fail "$name: something ran: $(ls -A "$E2E_WORK/elsewhere")"
done

echo "statedir e2e: all checks passed"
