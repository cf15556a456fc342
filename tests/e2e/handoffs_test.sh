#!/usr/bin/env bash
# Two and three menus in one directory at once (two logins of one user share
# the state directory), each handing off again and again: every run ends
# with its hand-off in place, none with a run-time error, and no temporary
# is left behind.
source "$(dirname "$0")/lib.sh"

navmenu="$BIN_DIR/navmenu"
[[ -x "$navmenu" ]] || fail "no navmenu in $BIN_DIR"

# One menu's runs for SECONDS seconds: "runs failures", each failure's
# first line on standard error.
menus() {  # dir seconds
    local end=$((SECONDS + $2)) runs=0 failures=0 said status
    while ((SECONDS < end)); do
        said=$(cd "$1" && printf q | "$navmenu" 2>&1)
        status=$?
        runs=$((runs + 1))
        if [[ $status != 0 ]]; then
            failures=$((failures + 1))
            echo "status $status: ${said%%$'\r'*}" >&2
        fi
    done
    echo "$runs $failures"
}

for count in 2 3; do
    dir="$E2E_WORK/shared-$count"
    e2e_write_example "$dir"
    for ((i = 0; i < count; i++)); do menus "$dir" 3 >"$E2E_WORK/menu-$count-$i" 2>&1 & done
    wait
    for ((i = 0; i < count; i++)); do
        read -r runs failures <"$E2E_WORK/menu-$count-$i"
        [[ "$runs" -gt 0 && "$failures" == 0 ]] ||
            fail "$count menus at once: menu $i lost hand-offs: $(cat "$E2E_WORK/menu-$count-$i")"
    done
    cmp -s "$dir/TEMPFILE.\$\$\$" <(printf 'logout\r\n') || fail "$count menus: the last hand-off is not whole"
    left="$(ls -A "$dir" | grep -F '$$$.' || true)"
    [[ -z "$left" ]] || fail "$count menus left temporaries: $left"
done

echo "handoffs e2e: all checks passed"
