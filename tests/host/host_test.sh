#!/usr/bin/env bash
# A whole host in a network namespace of its own (so the clients' standard
# ports clash with nothing) and a mount namespace (a fresh account in a
# scratch passwd, nothing of the real /etc written): a private sshd, INN
# with a group and an article, telnetd, fingerd, gophernicus, an anonymous
# FTP server and a web server; the programs installed from the tree into a
# scratch prefix, their site data pointed at these servers. The account,
# with the profile line, logs in over ssh, answers the first-start
# questions, chooses each entry kind, reads the article in tin and logs out;
# each server saw it. Then a site without READER.$$$ does not loop, and a
# host without a newsreader says so in one line.
# Exit 77 (skipped) with the reason where the namespace or a server cannot be had.
set -u
: "${BIN_DIR:?BIN_DIR must name the build directory}"
: "${SOURCE_DIR:?SOURCE_DIR must name the source tree}"
skip() { echo "SKIP: $*"; exit 77; }

if [[ -z ${HOST_TEST_INSIDE:-} ]]; then
    [[ $(id -u) -eq 0 ]] || skip "the namespaces and the servers' users need root"
    unshare -n -m true 2>/dev/null || skip "unshare -n -m is not allowed here"
    for program in /usr/sbin/sshd /usr/lib/news/bin/innd /usr/sbin/telnetd /usr/sbin/in.fingerd \
        /usr/sbin/gophernicus /usr/bin/tin /usr/bin/telnet /usr/bin/finger /usr/bin/gopher \
        /usr/bin/lynx /usr/bin/ftp /usr/bin/socat /usr/bin/tmux /usr/sbin/ip /usr/sbin/exim4 \
        /usr/bin/bsd-mailx /usr/bin/openssl; do
        [[ -x $program ]] || skip "$program is missing (scripts/deps.sh test installs it)"
    done
    /usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null || skip "python3-pyftpdlib is missing"
    exec env HOST_TEST_INSIDE=1 unshare -n -m --propagation private bash "$0" "$@"
fi

source "$SOURCE_DIR/tests/e2e/lib.sh"
source "$SOURCE_DIR/tests/e2e/innserver.sh"
export ASAN_OPTIONS=detect_leaks=0
ip link set lo up || fail "no loopback in the namespace"
W=$E2E_WORK
PIDS=()
stop_servers() {
    local pid
    inn_stop
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    e2e_cleanup
}
trap stop_servers EXIT

# --- The programs, installed from the tree -----------------------------------

prefix="$W/prefix"
cmake --install "$BIN_DIR" --prefix "$prefix" >"$W/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$W/install.log")"
site="$prefix/etc/navmenu"
[[ -f $site/sample.txt ]] || fail "no site data installed in $site"

# The administrator's own site data: the demo's files, one department per
# entry kind, pointed at this host's servers.
at() { printf '%*s%s\r\n' "$(($1 - 1))" '' "$2"; }
{
    at 2 "Town Square"
    at 3 "-Finger"; at 25 "finger walker@127.0.0.1"; at 26 "Who is on"; at 5 "offers: finger"
    at 3 "-Web"; at 25 "lynx http://127.0.0.1/"; at 26 "The web page"; at 5 "offers: web"
    at 3 "-Files"; at 25 "ftp 127.0.0.1"; at 26 "cd /pub                                          N:anonymous"
    at 5 "offers: ftp"
    at 3 "-Gopher"; at 25 "gopher 127.0.0.1"; at 26 "The gopher menu"; at 5 "offers: gopher"
    at 3 "-Telnet"; at 25 "telnet 127.0.0.1"; at 26 "Log in here again"; at 5 "offers: telnet"
    at 3 "-Post Office"; at 25 "mail"; at 26 "Your letters"; at 5 "offers: mail"
    printf '+++\r\nbeginuse\r\nlocal.test The test group\r\nend.\r\n'
} >"$site/sample.txt"
"$prefix/bin/checkdata" --site "$site" >"$W/checkdata.out" 2>&1 ||
    fail "checkdata --site on the site data: $(cat "$W/checkdata.out")"

# --- A fresh account, in the mount namespace only ----------------------------

home="$W/home"
mkdir -p "$home/.ssh"
for file in passwd shadow group; do
    cp "/etc/$file" "$W/$file"
    mount --bind "$W/$file" "/etc/$file" || fail "cannot bind $W/$file over /etc/$file"
done
# The logins' records too (login and sshd write them).
for file in /var/log/lastlog /var/log/wtmp /var/log/btmp /run/utmp /var/run/utmp; do
    [[ -f $file && ! -L $file ]] || continue
    : >"$W/$(basename "$file")"
    mount --bind "$W/$(basename "$file")" "$file" || fail "cannot bind over $file"
done
# Local mail: exim's spool, log and the mailboxes, the namespace's own.
for dir in /var/mail /var/spool/exim4 /var/log/exim4; do
    mkdir -p "$W/$dir"
    chown --reference="$dir" "$W/$dir" && chmod --reference="$dir" "$W/$dir"
    mount --bind "$W/$dir" "$dir" || fail "cannot bind over $dir"
done
uid=4242
password=$(openssl passwd -6 walk3r 2>/dev/null) || password='*'
echo "walker:x:$uid:$uid:Walker:$home:/bin/bash" >>/etc/passwd
echo "walker:$password:19000:0:99999:7:::" >>/etc/shadow
echo "walker:x:$uid:" >>/etc/group
ssh-keygen -q -t ed25519 -N '' -f "$W/userkey" || fail "ssh-keygen"
cp "$W/userkey.pub" "$home/.ssh/authorized_keys"
cat >"$home/.profile" <<EOF
PATH=$prefix/bin:\$PATH
NNTPSERVER=127.0.0.1
ASAN_OPTIONS=detect_leaks=0
export PATH NNTPSERVER ASAN_OPTIONS
EOF
cat "$prefix/share/navmenu/profile.sh" >>"$home/.profile"
chmod 755 "$W"
chown -R "$uid:$uid" "$home"
chmod 700 "$home/.ssh"

# --- The servers, on their standard ports -------------------------------------

ssh-keygen -q -t ed25519 -N '' -f "$W/hostkey" || fail "ssh-keygen"
cat >"$W/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port 22
HostKey $W/hostkey
PidFile $W/sshd.pid
UsePAM no
StrictModes no
PasswordAuthentication no
AuthorizedKeysFile .ssh/authorized_keys
AllowUsers walker
EOF
/usr/sbin/sshd -D -e -f "$W/sshd_config" 2>"$W/sshd.log" &
PIDS+=($!)

# inetd's work, by socat: each connection's socket is the server's input and output.
serve() {  # port program...   (SERVE_AS=user: run as that user)
    local port=$1
    shift
    socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" "EXEC:$*,nofork${SERVE_AS:+,su=$SERVE_AS}" \
        2>>"$W/socat.log" &
    PIDS+=($!)
}
serve 23 /usr/sbin/telnetd
serve 79 /usr/sbin/in.fingerd -l
mkdir -p "$W/gopher"
printf 'iThe private gopher hole\tfake\t(NULL)\t0\r\n0Read me\t/readme.txt\t127.0.0.1\t70\r\n' \
    >"$W/gopher/gophermap"
printf 'gopher text\n' >"$W/gopher/readme.txt"
SERVE_AS=nobody serve 70 /usr/sbin/gophernicus -h 127.0.0.1 -r "$W/gopher" -nv -nf
mkdir -p "$W/web" "$W/ftp-tree/pub"
printf '<html><title>Private web</title><body>The private web page</body></html>\n' >"$W/web/index.html"
(cd "$W/web" && exec /usr/bin/python3 -m http.server --bind 127.0.0.1 80 2>"$W/web.log" >&2) &
PIDS+=($!)
printf 'tide table\n' >"$W/ftp-tree/pub/tides.txt"
/usr/bin/python3 "$SOURCE_DIR/tests/e2e/ftpserver.py" 21 "$W/ftp-tree" "$W/ftp.received" 2>"$W/ftp.log" &
PIDS+=($!)

mkdir -p "$W/inn"
inn_start "$W/inn" || fail "INN would not start"
# On 119 as the clients expect: innd again on the standard port.
inn_stop
inn_configure 119
printf 'auth "all" {\n hosts: "*"\n default: "<all>"\n}\naccess "all" {\n users: "<all>"\n newsgroups: "*"\n access: RPA\n}\n' \
    >"$W/inn/etc/readers.conf"
chown -R news:news "$W/inn"
env INNCONF="$W/inn/etc/inn.conf" setpriv --reuid=news --regid=news --init-groups \
    /usr/lib/news/bin/innd -f >"$W/inn/innd.out" 2>&1 &
INN_PID=$!
e2e_poll inn_as_news /usr/lib/news/bin/ctlinnd -s -t 1 mode || fail "innd on 119 would not start"
printf 'local.test\tThe test group\n' >"$W/groups"
inn_newgroups "$W/groups" || fail "newgroup"
# The article, posted as a reader posts it.
/usr/bin/python3 - <<'POST' || fail "could not post the article"
import socket, sys
s = socket.create_connection(("127.0.0.1", 119), timeout=20)
f = s.makefile("rwb")
def line():
    return f.readline().decode()
assert line().startswith("20"), "no greeting"
f.write(b"MODE READER\r\n"); f.flush()
assert line().startswith("200"), "no posting"
f.write(b"POST\r\n"); f.flush()
assert line().startswith("340"), "POST refused"
f.write(b"From: keeper@example.org\r\nNewsgroups: local.test\r\nSubject: Tide tables are in\r\n"
        b"\r\nThe tide tables are in the file box.\r\n.\r\n"); f.flush()
answer = line()
sys.exit(0 if answer.startswith("240") else answer)
POST

listening() { ss -ltn "sport = :$1" | grep -q LISTEN; }
for port in 21 22 23 70 79 80 119; do
    e2e_poll listening "$port" || fail "nothing listens on port $port: $(cat "$W"/*.log 2>/dev/null | tail -5)"
done

# --- The account logs in over ssh: first start, then every entry kind ----------

ssh_login=(ssh -t -i "$W/userkey" -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null
    -o LogLevel=ERROR walker@127.0.0.1)
e2e_run login "$W" "${ssh_login[@]}"
e2e_wait_screen login "Please type your user i.d."
for answer in walker walker@example.net 5551234; do
    e2e_keys login -l "$answer"
    e2e_keys login Enter
    sleep 0.2
done
e2e_keys login Enter
sleep 0.2
e2e_keys login Enter
sleep 0.2
e2e_keys login -l 'c:\ravlo'
e2e_keys login Enter
e2e_wait_screen login "ravlo: your answers are kept in ~/.local/state/ravlo; ravlo --setup asks"
[[ -f "$home/.local/state/ravlo/YOURINFO.\$\$\$" ]] || fail "setup's answers are not in the state directory"
e2e_keys login x
e2e_wait_screen login "NEWSGROUPS:"

# The department DEPT (0 the first), its one entry chosen.
choose() {
    e2e_keys login Tab
    local i
    for ((i = 0; i < $1; i++)); do e2e_keys login Down; done
    e2e_keys login Enter
    e2e_wait_screen login "Dpt. : $2"
    e2e_keys login Enter
}
back_to_menu() {
    e2e_wait_screen login "$1"
    e2e_keys login x
    e2e_wait_gone login "Press a key."
    e2e_wait_screen login "NEWSGROUPS:"
}

choose 0 Finger
e2e_wait_screen login "Login: walker"
back_to_menu 'ravlo: "finger walker@127.0.0.1" ended.'

choose 1 Web
e2e_wait_screen login "The private web page"
grep -q '"GET / HTTP' "$W/web.log" || fail "the web server saw no GET /: $(cat "$W/web.log")"
e2e_keys login q
sleep 0.3
e2e_keys login y
back_to_menu 'ravlo: "lynx http://127.0.0.1/" ended.'

choose 2 Files
e2e_wait_screen login "ftp>"
e2e_keys login -l "get tides.txt"
e2e_keys login Enter
e2e_poll test -f "$home/.local/state/ravlo/downloads/tides.txt" || fail "the download did not land in the file box"
e2e_keys login -l quit
e2e_keys login Enter
e2e_wait_screen login "NEWSGROUPS:"
grep -qx 'PASS walker@example.net' "$W/ftp.received" && grep -qx 'CWD /pub' "$W/ftp.received" ||
    fail "the FTP server received: $(cat "$W/ftp.received")"

choose 3 Gopher
# gopher's first start: its welcome first.
e2e_wait_screen login "Gopher"
e2e_poll e2e_screen_has login "Press RETURN to continue" && e2e_keys login Enter
e2e_wait_screen login "Main menu"
e2e_keys login Enter
e2e_wait_screen login "Read me"  # the server's own menu
e2e_keys login q
sleep 0.3
e2e_keys login y
back_to_menu 'ravlo: "gopher 127.0.0.1" ended.'

# telnet to this very host: its login gets no second menu.
choose 4 Telnet
e2e_wait_screen login "login:"
e2e_keys login -l walker
e2e_keys login Enter
e2e_wait_screen login "Password:"
e2e_keys login -l walk3r
e2e_keys login Enter
e2e_wait_screen login "no second menu."
e2e_keys login -l exit
e2e_keys login Enter
back_to_menu 'ravlo: "telnet 127.0.0.1" ended.'

# A letter delivered by the local MTA, read in the mail reader.
printf 'Subject: The harbour opens at eight\n\nSee you there.\n' | /usr/sbin/exim4 -odi walker ||
    fail "exim4 did not take the letter"
[[ -s /var/mail/walker ]] || fail "exim4 delivered nothing: $(tail -3 /var/log/exim4/mainlog)"
choose 5 "Post Office"
e2e_wait_screen login "The harbour opens at eight"
e2e_keys login q Enter
back_to_menu 'ravlo: "mail" ended.'

# The group: trn is not installed, tin reads it from the news server.
e2e_keys login Enter
# (ravlo's line that says so is gone under tin's screen at once; the one after
# tin names what ran.)
# tin's first start: its welcome, then the group's list, then the article.
e2e_poll eval 'e2e_screen_has login "Press <RETURN> to continue" || e2e_screen_has login "Tide tables are in"'
e2e_screen_has login "Press <RETURN> to continue" && e2e_keys login Enter
e2e_wait_screen login "Tide tables are in"
e2e_keys login Enter
e2e_wait_screen login "The tide tables are in the file box."
# Q leaves tin from any of its pages.
e2e_keys login Q
back_to_menu 'ravlo: "tin -r local.test" ended.'

e2e_keys login q
e2e_expect_status login 0
e2e_expect_tty_restored login

# --- A site without READER.$$$, an account that lost its own: no loop ----------

rm "$site/READER.\$\$\$" "$home/.local/state/ravlo/READER.\$\$\$"
chmod 000 "$home/.local/state/ravlo/YOURINFO.\$\$\$"  # and whose answers cannot be read
e2e_run noloop "$W" "${ssh_login[@]}"
e2e_wait_screen noloop "Please type your user i.d."
e2e_keys noloop C-c
e2e_wait_screen noloop "ravlo: setup ended without your answers"
e2e_keys noloop x
e2e_wait_screen noloop "navmenu ended with run-time error 2"
e2e_keys noloop x
e2e_wait_screen noloop 'ravlo: navmenu cannot start: READER.$$$ is missing; ravlo --setup writes it.'
# The login goes on in the shell.
e2e_keys noloop -l 'echo shell-$((6*7))'
e2e_keys noloop Enter
e2e_wait_screen noloop "shell-42"
e2e_keys noloop -l exit
e2e_keys noloop Enter
e2e_wait_status noloop >/dev/null

# --- A host without a newsreader: one line ------------------------------------

printf 'trn\r\n' >"$site/READER.\$\$\$"
chmod 644 "$home/.local/state/ravlo/YOURINFO.\$\$\$"
: >"$W/none"
for reader in tin lynx; do mount --bind "$W/none" "/usr/bin/$reader" || fail "cannot hide $reader"; done
e2e_run noreader "$W" "${ssh_login[@]}"
e2e_wait_screen noreader "NEWSGROUPS:"
e2e_keys noreader Enter
e2e_wait_screen noreader "ravlo: no newsreader here; apt install tin (or nn, lynx). Press a key."
e2e_keys noreader x
e2e_wait_screen noreader "NEWSGROUPS:"
# Answers that cannot be read: only ftp, which needs them, says so.
chmod 000 "$home/.local/state/ravlo/YOURINFO.\$\$\$"
e2e_keys noreader Tab Down Down Enter
e2e_wait_screen noreader "Dpt. : Files"
e2e_keys noreader Enter
e2e_wait_screen noreader "ravlo: ftp needs your e-mail (YOURINFO.\$\$\$): run ravlo --setup. Press a key."
e2e_keys noreader x
e2e_wait_screen noreader "NEWSGROUPS:"
e2e_keys noreader q
e2e_expect_status noreader 0

# --- A site directory that cannot be read: one line, and the demo's data ------

chmod 000 "$site"
e2e_run nosite "$W" "${ssh_login[@]}"
# (The scratch path is long: the line wraps.)
e2e_wait_screen nosite "the demo's data stand in. Press a key."
e2e_screen nosite | tr -d '\n' | grep -qF "ravlo: $site cannot be read (Permission denied);" ||
    fail "no line about the unreadable site directory"
e2e_keys nosite x
e2e_wait_screen nosite "Town Square"
e2e_keys nosite q
e2e_expect_status nosite 0
chmod 755 "$site"

# --- A news server that does not answer: tin says so, ravlo in one line --------

umount /usr/bin/tin || fail "cannot show tin again"
sed -i 's/^NNTPSERVER=.*/NNTPSERVER=127.0.0.2/' "$home/.profile"  # innd listens on 127.0.0.1 only
e2e_run deadnews "$W" "${ssh_login[@]}"
e2e_wait_screen deadnews "NEWSGROUPS:"
e2e_keys deadnews Enter
e2e_wait_screen deadnews 'ravlo: "tin -r local.test" ended with status'
e2e_keys deadnews x
e2e_wait_screen deadnews "NEWSGROUPS:"
e2e_keys deadnews q
e2e_expect_status deadnews 0

echo "host e2e: ssh login, first start, finger, lynx, ftp, gopher, telnet, mail, news in tin, no loop, no reader"
