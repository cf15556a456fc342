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

inn=/usr/lib/news/bin
[[ -x $inn/innd && -x $inn/ctlinnd && -f /etc/news/inn.conf ]] ||
    fail "inn2 is missing: scripts/deps.sh test installs it"
if [[ $(id -u) -ne 0 ]]; then
    echo "SKIPPED: innd runs as the news user, which only root can become here"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/navmenu-inn.XXXXXX")
chmod 755 "$work"
pid=""
as_news() { env INNCONF="$work/etc/inn.conf" setpriv --reuid=news --regid=news --init-groups "$@"; }
stop() {
    if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
        as_news "$inn/ctlinnd" -s -t 5 shutdown "test done" >/dev/null 2>&1
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap stop EXIT

# --- A private configuration: every path in the scratch directory ----------

mkdir -p "$work"/{etc,db,run,log,http,home,spool/{articles,overview,incoming/tmp,outgoing,archive}}
cp -a /etc/news/. "$work/etc/"
cp -a /var/lib/news/. "$work/db/"
# No feeds: innd would start its control-message channel again after each
# new group, a Perl program each time.
printf 'ME:!*/!local::\n' >"$work/etc/newsfeeds"
configure() {  # port
    local conf="$work/etc/inn.conf" key
    cp /etc/news/inn.conf "$conf"
    for key in port nnrpdloadlimit bindaddress pathetc pathdb pathrun pathspool patharticles pathoverview \
        pathincoming pathtmp pathoutgoing patharchive pathlog pathhttp; do
        sed -i "/^$key:/d" "$conf"
    done
    cat >>"$conf" <<EOF
port: $1
nnrpdloadlimit: 0
bindaddress: 127.0.0.1
pathetc: $work/etc
pathdb: $work/db
pathrun: $work/run
pathspool: $work/spool
patharticles: $work/spool/articles
pathoverview: $work/spool/overview
pathincoming: $work/spool/incoming
pathtmp: $work/spool/incoming/tmp
pathoutgoing: $work/spool/outgoing
patharchive: $work/spool/archive
pathlog: $work/log
pathhttp: $work/http
EOF
}

# A port nobody listens on: innd ends at once when it cannot bind, so a taken
# port costs one more try.
port=""
for _ in 1 2 3 4 5; do
    candidate=$((20000 + RANDOM % 40000))
    configure "$candidate"
    chown -R news:news "$work"
    as_news "$inn/innd" -f >"$work/innd.out" 2>&1 &
    pid=$!
    for _ in $(seq 200); do  # up to 10 s on a busy machine
        kill -0 "$pid" 2>/dev/null || break
        if as_news "$inn/ctlinnd" -s -t 1 mode >/dev/null 2>&1; then port=$candidate; break; fi
        sleep 0.05
    done
    [[ -n $port ]] && break
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
done
[[ -n $port ]] || fail "innd would not start: $(cat "$work/innd.out" "$work/log/errlog" 2>/dev/null)"

# --- Groups of a few hierarchies, made by the server's own tool ------------

# Descriptions with tabs, UTF-8 and a hierarchy that has no listing (de).
grep -E '^(comp\.lang\.c|news\.|alt\.a[a-z]\.wikipedia|de\.comp\.lang)' \
    "$SOURCE_DIR/data/newsgroups/newsgroups.utf8" >"$work/newsgroups"
[[ $(wc -l <"$work/newsgroups") -gt 40 ]] || fail "the shipped list lacks the test's groups"
while IFS=$'\t' read -r group _; do
    as_news "$inn/ctlinnd" -s newgroup "$group" y || fail "ctlinnd newgroup $group failed"
done <"$work/newsgroups"
install -o news -g news -m 644 "$work/newsgroups" "$work/db/newsgroups"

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
