#!/usr/bin/env bash
# buildlistings --server against a real news server: a private INN (Debian's
# inn2) on 127.0.0.1 and a free port, from a configuration of its own in a
# scratch directory, its groups made with its own ctlinnd, stopped at the end.
# The listings read from the server must equal those built from the same list
# as a file: with descriptions (LIST NEWSGROUPS), without them (LIST ACTIVE),
# and behind a login from ~/.netrc; a wrong password must change nothing.
set -u
: "${BIN_DIR:?BIN_DIR must name the build directory}" "${SOURCE_DIR:?SOURCE_DIR must name the source tree}"
fail() { echo "FAIL: $*" >&2; exit 1; }

source "$(dirname "$0")/innserver.sh"
if ! why=$(inn_usable); then
    [[ $(id -u) -ne 0 ]] || fail "$why"
    echo "SKIPPED: $why"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/navmenu-inn.XXXXXX")
stop() {
    inn_stop
    rm -rf "$work"
}
trap stop EXIT
mkdir -p "$work/home"
inn_start "$work" || fail "innd would not start"
port=$INN_PORT

# --- Groups of a few hierarchies, made by the server's own tool ------------

# Descriptions with tabs, UTF-8 and a hierarchy that has no listing (de).
grep -E '^(comp\.lang\.c|news\.|alt\.a[a-z]\.wikipedia|de\.comp\.lang)' \
    "$SOURCE_DIR/data/newsgroups/newsgroups.utf8" >"$work/newsgroups"
[[ $(wc -l <"$work/newsgroups") -gt 40 ]] || fail "the shipped list lacks the test's groups"
inn_newgroups "$work/newsgroups" || fail "the groups were not made"

export HOME="$work/home"  # no ~/.netrc of the user's
build() {  # name, then buildlistings' arguments
    local out="$work/$1"
    shift
    rm -rf "$out" && mkdir "$out"
    "$BIN_DIR/buildlistings" "$@" "$out" >"$out.stdout" 2>"$out.stderr"
}
same_listings() {  # what, directory, directory
    local listing
    for listing in PART1 PART2 GEN1 GEN2; do
        cmp -s "$work/$2/$listing" "$work/$3/$listing" ||
            fail "$1: $listing differs: $(diff <(tr -d '\r' <"$work/$2/$listing") \
                <(tr -d '\r' <"$work/$3/$listing") | head -5)"
    done
}

# With descriptions: LIST NEWSGROUPS.
build file "$work/newsgroups" || fail "from the file: $(cat "$work/file.stderr")"
build server --server "127.0.0.1:$port" || fail "from the server: $(cat "$work/server.stderr")"
same_listings "LIST NEWSGROUPS" file server
grep -q '^comp.lang.c++.moderated ' "$work/server/GEN1" || fail "GEN1 from the server lacks its groups"
grep -q "encyclop$(printf '\x82')die" "$work/server/PART1" || fail "a UTF-8 description did not arrive"
[[ $(tail -1 "$work/server.stdout") == "$(tail -1 "$work/file.stdout")" ]] ||
    fail "the reports differ: $(tail -1 "$work/server.stdout") / $(tail -1 "$work/file.stdout")"

# Without descriptions: the server has no newsgroups file and gives the names
# of its active file.
mv "$work/db/newsgroups" "$work/db/newsgroups.off"
cut -d' ' -f1 "$work/db/active" >"$work/active-names"
build names "$work/active-names" || fail "from the names: $(cat "$work/names.stderr")"
build active --server "127.0.0.1:$port" || fail "LIST ACTIVE: $(cat "$work/active.stderr")"
same_listings "LIST ACTIVE" names active
grep -q 'gives no descriptions' "$work/active.stdout" || fail "no note of the missing descriptions"
mv "$work/db/newsgroups.off" "$work/db/newsgroups"

# Behind a login: readers.conf (read at every connection) wants a password.
secret='s3cret-Pa55'
printf 'reader:%s\n' "$(perl -e 'print crypt($ARGV[0], q($6$navmenu$))' "$secret")" >"$work/etc/readers.passwd"
cat >"$work/etc/readers.conf" <<EOF
auth "login" {
    hosts: "127.0.0.1, ::1"
    auth: "ckpasswd -f $work/etc/readers.passwd"
}
access "login" {
    users: "reader"
    newsgroups: "*"
    access: R
}
EOF
chown news:news "$work/etc/readers.conf" "$work/etc/readers.passwd"
build nologin --server "127.0.0.1:$port" && fail "a server that asks for a login gave listings without one"
grep -q 'asks for a login, and ~/.netrc has none for 127.0.0.1' "$work/nologin.stderr" ||
    fail "without ~/.netrc: $(cat "$work/nologin.stderr")"
printf 'machine 127.0.0.1\n  login reader\n  password %s\n' "$secret" >"$HOME/.netrc"
chmod 600 "$HOME/.netrc"
build login --server "127.0.0.1:$port" || fail "with the login: $(cat "$work/login.stderr")"
same_listings "with a login" file login

# A wrong password: a clear message without the password, the listings kept.
printf 'machine 127.0.0.1 login reader password wrong-%s\n' "$secret" >"$HOME/.netrc"
cp -a "$work/login" "$work/kept"
"$BIN_DIR/buildlistings" --server "127.0.0.1:$port" "$work/login" >"$work/wrong.stdout" 2>"$work/wrong.stderr" &&
    fail "a wrong password gave listings"
grep -q 'refused the login of reader' "$work/wrong.stderr" || fail "wrong password: $(cat "$work/wrong.stderr")"
! grep -q "$secret" "$work"/*.stdout "$work"/*.stderr || fail "the password was shown"
same_listings "after a refused login" kept login

echo "newsserver e2e: listings from INN on port $port equal those from the file"
