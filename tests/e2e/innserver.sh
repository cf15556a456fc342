# A private INN (Debian's inn2) on 127.0.0.1 and a free port, from a
# configuration of its own in a scratch directory, for the scripts that need a
# real news server (source it). Nothing outside the directory is written.
#
#   inn_usable              true when inn2 is installed and innd can run here
#                           (it runs as the news user, which only root can
#                           become); otherwise prints why and is false
#   inn_start DIR           starts innd with every path under DIR (which the
#                           news user must be able to reach); sets INN_PORT
#                           and INN_PID; false (with innd's logs on stderr)
#                           when it would not start
#   inn_as_news COMMAND...  COMMAND as the news user, on the private inn.conf
#   inn_newgroups FILE      makes the groups of FILE ("name<TAB>description"
#                           lines) and installs FILE as their descriptions
#   inn_stop                shuts innd down (at once if it will not go)

INN_BIN=/usr/lib/news/bin
INN_DIR=""
INN_PID=""
INN_PORT=""

inn_usable() {
    if [[ ! -x $INN_BIN/innd || ! -x $INN_BIN/ctlinnd || ! -f /etc/news/inn.conf ]]; then
        echo "inn2 is not installed (scripts/deps.sh test installs it)"
        return 1
    fi
    if [[ $(id -u) -ne 0 ]]; then
        echo "innd runs as the news user, which only root can become here"
        return 1
    fi
}

inn_as_news() { env INNCONF="$INN_DIR/etc/inn.conf" setpriv --reuid=news --regid=news --init-groups "$@"; }

inn_configure() {  # port
    local conf="$INN_DIR/etc/inn.conf" key
    cp /etc/news/inn.conf "$conf"
    for key in port nnrpdloadlimit bindaddress pathetc pathdb pathrun pathspool patharticles pathoverview \
        pathincoming pathtmp pathoutgoing patharchive pathlog pathhttp; do
        sed -i "/^$key:/d" "$conf"
    done
    cat >>"$conf" <<EOF
port: $1
nnrpdloadlimit: 0
bindaddress: 127.0.0.1
pathetc: $INN_DIR/etc
pathdb: $INN_DIR/db
pathrun: $INN_DIR/run
pathspool: $INN_DIR/spool
patharticles: $INN_DIR/spool/articles
pathoverview: $INN_DIR/spool/overview
pathincoming: $INN_DIR/spool/incoming
pathtmp: $INN_DIR/spool/incoming/tmp
pathoutgoing: $INN_DIR/spool/outgoing
patharchive: $INN_DIR/spool/archive
pathlog: $INN_DIR/log
pathhttp: $INN_DIR/http
EOF
}

inn_start() {
    INN_DIR=$1
    chmod 755 "$INN_DIR"
    mkdir -p "$INN_DIR"/{etc,db,run,log,http,spool/{articles,overview,incoming/tmp,outgoing,archive}}
    cp -a /etc/news/. "$INN_DIR/etc/"
    cp -a /var/lib/news/. "$INN_DIR/db/"
    # No feeds: innd would start its control-message channel again after each
    # new group, a Perl program each time.
    printf 'ME:!*/!local::\n' >"$INN_DIR/etc/newsfeeds"
    # A port nobody listens on: innd ends at once when it cannot bind, so a
    # taken port costs one more try.
    local candidate deadline
    for _ in 1 2 3 4 5; do
        candidate=$((20000 + RANDOM % 40000))
        inn_configure "$candidate"
        chown -R news:news "$INN_DIR"
        # Not through inn_as_news: a function would run in a subshell of its
        # own, and INN_PID must be innd's.
        env INNCONF="$INN_DIR/etc/inn.conf" setpriv --reuid=news --regid=news --init-groups \
            "$INN_BIN/innd" -f >"$INN_DIR/innd.out" 2>&1 &
        INN_PID=$!
        # Generous: a loaded machine may take many seconds, and the deadline
        # only bounds an innd that neither answers nor ends.
        deadline=$((SECONDS + 60))
        while ((SECONDS < deadline)); do
            kill -0 "$INN_PID" 2>/dev/null || break
            if inn_as_news "$INN_BIN/ctlinnd" -s -t 1 mode >/dev/null 2>&1; then
                INN_PORT=$candidate
                return 0
            fi
            sleep 0.05
        done
        kill -9 "$INN_PID" 2>/dev/null
        wait "$INN_PID" 2>/dev/null
        INN_PID=""
    done
    echo "innd would not start: $(cat "$INN_DIR/innd.out" "$INN_DIR/log/errlog" 2>/dev/null)" >&2
    return 1
}

inn_newgroups() {
    local group
    while IFS=$'\t' read -r group _; do
        inn_as_news "$INN_BIN/ctlinnd" -s newgroup "$group" y || {
            echo "ctlinnd newgroup $group failed" >&2
            return 1
        }
    done <"$1"
    install -o news -g news -m 644 "$1" "$INN_DIR/db/newsgroups"
}

inn_stop() {
    if [[ -n $INN_PID ]] && kill -0 "$INN_PID" 2>/dev/null; then
        inn_as_news "$INN_BIN/ctlinnd" -s -t 5 shutdown "done" >/dev/null 2>&1
        for _ in $(seq 50); do kill -0 "$INN_PID" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$INN_PID" 2>/dev/null
        wait "$INN_PID" 2>/dev/null
    fi
    INN_PID=""
}
