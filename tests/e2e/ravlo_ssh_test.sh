#!/usr/bin/env bash
# The launcher over ssh against a real sshd on 127.0.0.1 (throwaway host and
# user keys, a free port), in tmux at 80x25: every command line reaches the
# host byte for byte over one shared connection, an ftp entry logs in on a
# real FTP server through it, and every way out (logout, SIGTERM, the
# connection lost, a host that refuses) closes the connection, gives the
# terminal back and leaves no ssh behind.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/hosts.sh"

ravlo="$BIN_DIR/ravlo"
[[ -x "$ravlo" ]] || fail "no $ravlo"
export ASAN_OPTIONS=detect_leaks=0
# Passwords too: a client without the key is asked for one.
host_start_sshd "PasswordAuthentication yes"
host_start_ftp
received="$E2E_WORK/ssh.received"
user=$(id -un)
runtime="$E2E_WORK/runtime"  # where the control socket's private directory goes
mkdir -p "$runtime" && chmod 700 "$runtime"

data_for() {
    local dir="$E2E_WORK/$1.d" blanks24 blanks25
    e2e_write_example "$dir"
    blanks24=$(printf '%24s' '')
    blanks25=$(printf '%25s' '')
    # A third department in the first room (before its "+++" on line 12): an
    # ftp entry for the FTP server.
    {
        head -n 11 "$dir/sample.txt"
        printf '%s\r\n' '  -Harbour Office' "${blanks24}ftp 127.0.0.1 $FTP_PORT" \
            "${blanks25}$(printf '%-49s' 'cd /pub/charts')N:anonymous" '    offers: Charts'
        tail -n +12 "$dir/sample.txt"
    } >"$dir/sample.new" && mv "$dir/sample.new" "$dir/sample.txt"
    printf 'jdoe\r\njdoe@example.net\r\n5551234\r\n8N1\r\nc:\\ravlo\r\n' >"$dir/YOURINFO.\$\$\$"
}

start() {  # name [user@]host [ssh options]
    local name="$1"
    shift
    data_for "$name"
    e2e_run "$name" "$E2E_WORK/$name.d" env XDG_RUNTIME_DIR="$runtime" "$ravlo" --ssh "$@"
}

masters() { pgrep -f -- "-o ControlMaster=yes .*-p $SSH_PORT "; }

expect_closed() {  # name status
    e2e_expect_status "$1" "$2"
    e2e_expect_tty_restored "$1"
    e2e_poll eval '! masters >/dev/null' || fail "$1 left the ssh master running: $(masters)"
    [[ -z "$(ls -A "$runtime")" ]] || fail "$1 left its control directory: $(ls -A "$runtime")"
}

typed() {  # name command: typed at the manual command prompt
    e2e_keys "$1" l
    e2e_wait_screen "$1" "enter Unix command:"
    e2e_keys "$1" -l "$2"
    e2e_keys "$1" Enter
}

connections() { grep -c "Accepted publickey" "$E2E_WORK/sshd/sshd.log"; }

# --- commands over the shared connection ---------------------------------------

start cmds "$user"@127.0.0.1 "${SSH_OPTIONS[@]}"
e2e_wait_screen cmds "NEWSGROUPS:"
typed cmds 'echo "on the host: $SSH_CONNECTION" | cut -c1-25'
e2e_command_ended cmds
typed cmds 'exit 7'
e2e_wait_screen cmds '"exit 7" ended with status 7. Press a key.'
e2e_keys cmds Enter
e2e_wait_gone cmds "Press a key."
e2e_wait_screen cmds "NEWSGROUPS:"
# The user's terminal is the command's: what is typed reaches it, and Ctrl-C
# interrupts it on the host.
read_into="$E2E_WORK/r"  # short: the manual prompt takes 60 characters
typed cmds "read a; echo \"\$a\" >$read_into"
e2e_poll grep -q "read a" "$received" || fail "the host did not start the command"
e2e_keys cmds -l "typed here"
e2e_keys cmds Enter
# (The file is there before its line is.)
e2e_poll grep -qx "typed here" "$read_into" || fail "the host read: $(cat "$read_into")"
e2e_command_ended cmds
typed cmds "sleep 36.$$"
e2e_poll pgrep -f "sleep 36.$$" >/dev/null || fail "the host did not start the command"
e2e_keys cmds C-c
e2e_wait_screen cmds "\"sleep 36.$$\" ended by a signal or with status 255. Press a key."
e2e_poll eval "! pgrep -f 'sleep 36.$$' >/dev/null" || fail "Ctrl-C did not reach the host"
e2e_keys cmds Enter
e2e_wait_gone cmds "Press a key."
e2e_wait_screen cmds "NEWSGROUPS:"
e2e_keys cmds Tab Enter
e2e_wait_screen cmds "Dpt. : Library"
e2e_keys cmds Enter
e2e_wait_screen cmds '"gopher": command not found. Press a key.'
e2e_keys cmds Enter
e2e_wait_gone cmds "Press a key."
e2e_wait_screen cmds "NEWSGROUPS:"

# ftp through the same connection: logged in as anonymous, the e-mail as the
# password, in the offered directory.
e2e_keys cmds Tab Down Down Enter
e2e_wait_screen cmds "Dpt. : Harbour Office"
e2e_keys cmds Enter
e2e_wait_screen cmds '"/pub/charts" is the current directory'
e2e_wait_screen cmds "ftp> "
e2e_keys cmds -l quit
e2e_keys cmds Enter
e2e_wait_screen cmds "NEWSGROUPS:"
grep -qx 'USER anonymous' "$E2E_WORK/ftp.received" &&
    grep -qx 'PASS jdoe@example.net' "$E2E_WORK/ftp.received" &&
    grep -qx 'CWD /pub/charts' "$E2E_WORK/ftp.received" ||
    fail "the FTP server received: $(cat "$E2E_WORK/ftp.received")"

cmp -s "$received" <(printf '%s\0' 'echo "on the host: $SSH_CONNECTION" | cut -c1-25' 'exit 7' \
    "read a; echo \"\$a\" >$read_into" "sleep 36.$$" gopher "ftp 127.0.0.1 $FTP_PORT") ||
    fail "the host received $(od -c "$received")"
[[ $(connections) == 1 ]] || fail "$(connections) ssh connections for six commands, expected one"
masters >/dev/null || fail "no ssh master while ravlo runs"

# A group: the host is asked over the same connection which readers it has;
# it lacks trn and has a tin (a stand-in), which opens the group instead.
printf '#!/bin/sh
echo "tin read $*"
' >"$E2E_WORK/absent/tin" && chmod +x "$E2E_WORK/absent/tin"
: >"$received"
e2e_keys cmds Down Down Enter
e2e_wait_screen cmds "tin read news.announce.newusers"
e2e_wait_screen cmds 'ravlo: "tin news.announce.newusers" ended. Press a key.'
e2e_keys cmds Enter
e2e_wait_gone cmds "Press a key."
e2e_wait_screen cmds "NEWSGROUPS:"
asked=$(tr '\0' '\n' <"$received")
[[ $(head -n 1 <<<"$asked") == "for r in trn "*" tin nn lynx; do command -v"* &&
    $(tail -n 1 <<<"$asked") == "tin news.announce.newusers" ]] ||
    fail "for the group the host received: $asked"
[[ $(connections) == 1 ]] || fail "the reader was asked about on another connection"
e2e_keys cmds q
expect_closed cmds 0

# --- SIGTERM while a command runs on the host --------------------------------

start term "$user"@127.0.0.1 "${SSH_OPTIONS[@]}"
e2e_wait_screen term "NEWSGROUPS:"
typed term "sleep 33.$$"
e2e_poll pgrep -f "sleep 33.$$" >/dev/null || fail "the host did not start the command"
kill -TERM "$(e2e_pid term)"
expect_closed term 143
e2e_poll eval "! pgrep -f 'sleep 33.$$' >/dev/null" || fail "the command goes on on the host"

# --- the connection lost during a command --------------------------------------

start lost "$user"@127.0.0.1 "${SSH_OPTIONS[@]}"
e2e_wait_screen lost "NEWSGROUPS:"
typed lost "sleep 34.$$"
e2e_poll pgrep -f "sleep 34.$$" >/dev/null || fail "the host did not start the command"
for pid in $(pgrep -P "$SSHD_PID"); do kill "$pid"; done  # the server's side of the connection
e2e_wait_screen lost "ravlo: the connection to $user@127.0.0.1 was lost. Press a key."
e2e_keys lost Enter
expect_closed lost 1

# --- hosts that cannot be reached: one line, status 1 ---------------------------

ssh-keygen -q -t ed25519 -N '' -f "$E2E_WORK/stranger_key" || fail "no key"
closed_port=$(host_free_port)
cases=(
    "refused|-p $closed_port"
    "unknown key|-p $SSH_PORT -i $E2E_WORK/stranger_key"
)
for row in "${cases[@]}"; do
    IFS='|' read -r what options <<<"$row"
    name="fail-${what// /-}"
    # shellcheck disable=SC2086 # the options are words
    start "$name" "$user"@127.0.0.1 -F /dev/null $options -o IdentitiesOnly=yes \
        -o "UserKnownHostsFile=$E2E_WORK/sshd/known_hosts" -o BatchMode=yes
    e2e_wait_screen "$name" "ravlo: the ssh connection to $user@127.0.0.1 could not be opened"
    expect_closed "$name" 1
    [[ ! -e "$E2E_WORK/$name.d/TEMPFILE.\$\$\$" ]] || fail "$what: navmenu ran without a connection"
done

# ssh asking for a password: Ctrl-C there ends ravlo as a refusal does.
start password "$user"@127.0.0.1 -F /dev/null -p "$SSH_PORT" -o PubkeyAuthentication=no \
    -o PreferredAuthentications=password -o "UserKnownHostsFile=$E2E_WORK/sshd/known_hosts"
e2e_wait_screen password "password:"
e2e_keys password C-c
e2e_wait_screen password "ravlo: the ssh connection to $user@127.0.0.1 could not be opened"
expect_closed password 1

echo "ravlo ssh e2e: all checks passed"
