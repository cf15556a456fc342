#!/usr/bin/env bash
# wire_bench with slrn among the peers: a private INN on 127.0.0.1 (the
# end-to-end tests' innserver.sh) holding the groups of the demo's use list
# and a few hundred more, one article in each so that slrn's group list shows
# them, and a home of slrn's own; all of it in one scratch directory, stopped
# and removed at the end. Where innd cannot run, wire_bench runs without slrn.
#
#   bench/wire_news.sh BENCH_DIR [wire_bench's arguments]
set -u
bench_dir="${1:?usage: bench/wire_news.sh BENCH_DIR [ARGUMENTS]}"
shift
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
source "$source_dir/tests/e2e/innserver.sh"

if ! why=$(inn_usable); then
    echo "slrn not measured: no news server ($why)"
    exec "$bench_dir/wire_bench" "$@"
fi
if [[ ! -x /usr/bin/slrn ]]; then
    echo "slrn not measured: /usr/bin/slrn is missing (scripts/deps.sh bench installs it)"
    exec "$bench_dir/wire_bench" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/navmenu-wire-news.XXXXXX")
chmod 755 "$work"  # innd runs as the news user
trap 'inn_stop; rm -rf "$work"' EXIT
mkdir -p "$work/inn" "$work/home"

# The use list's groups first (the order of the list slrn shows), then the
# rest of their hierarchies and sci.*: 326 groups.
use_groups='news.announce.newusers|news.newusers.questions|news.answers|misc.test'
list="$source_dir/data/newsgroups/newsgroups.utf8"
{
    grep -E "^($use_groups)"$'\t' "$list"
    grep -E '^(news|misc|alt\.history|sci)\.' "$list" | grep -vE "^($use_groups)"$'\t'
} >"$work/groups"

if ! inn_start "$work/inn" 2>"$work/inn.err" || ! inn_newgroups "$work/groups" 2>>"$work/inn.err"; then
    echo "slrn not measured: $(head -c 300 "$work/inn.err")"
    "$bench_dir/wire_bench" "$@"
    exit
fi

# One article in each group, posted through the server's reader.
/usr/bin/python3 - "$INN_PORT" "$work/groups" <<'EOF' || { echo "slrn not measured: posting failed"; exit 1; }
import socket, sys
port, groups = int(sys.argv[1]), [line.split("\t")[0] for line in open(sys.argv[2])]
server = socket.create_connection(("127.0.0.1", port))
reply = server.makefile("rb")
def answer(expect):
    line = reply.readline().decode()
    if not line.startswith(expect):
        sys.exit(f"the server said {line.strip()!r}, {expect} wanted")
answer("200")
server.sendall(b"MODE READER\r\n")
answer("200")
for number, group in enumerate(groups):
    server.sendall(b"POST\r\n")
    answer("340")
    server.sendall((f"From: bench <bench@bench.invalid>\r\nNewsgroups: {group}\r\n"
                    f"Subject: Welcome to {group}\r\n\r\nArticle {number}.\r\n.\r\n").encode())
    answer("240")
server.sendall(b"QUIT\r\n")
EOF

# slrn's own files: every group subscribed, nothing asked at the start.
cut -f1 "$work/groups" | sed 's/$/:/' >"$work/home/.jnewsrc"
printf '%s\n' 'set check_new_groups 0' 'set hostname "bench.invalid"' 'set username "bench"' \
    'set realname "Bench"' >"$work/home/.slrnrc"

"$bench_dir/wire_bench" --slrn "$work/home" "$INN_PORT" "$@"
