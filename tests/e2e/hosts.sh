# Real hosts on 127.0.0.1 for the launcher's end-to-end scripts (source it
# after lib.sh): a private sshd and an FTP server, each on a free port with
# throwaway keys or a small tree under $E2E_WORK, stopped when the script
# ends. Both record what they received.
#
#   host_free_port          a TCP port nobody listens on now
#   host_recorder FILE      prints the path of a shell for commands: it appends
#                           each command line it is given (its -c argument,
#                           NUL-ended) to FILE, then runs it with /bin/sh
#   host_start_sshd [LINE...]  sshd for a throwaway user key (LINEs added to
#                           its configuration); every
#                           command it runs goes through a recorder into
#                           $E2E_WORK/ssh.received. Sets SSH_PORT, SSHD_PID and
#                           SSH_OPTIONS (what ravlo --ssh needs after the host)
#   host_stop_sshd          stops it (at exit too)
#   host_start_ftp          the FTP server: anonymous, read-only, a tree with
#                           /pub/charts/tides.txt; every command it received
#                           goes to $E2E_WORK/ftp.received, one a line. Sets FTP_PORT
#   host_stop_ftp

[[ -d "${E2E_WORK:-}" ]] || { echo "hosts.sh: source lib.sh first" >&2; exit 1; }
HOST_PIDS=()
# Processes that name this script's scratch directory, other than the servers
# (an empty name would be every process).
host_users_of_work() {
    local pid
    for pid in $(pgrep -f -- "${E2E_WORK:?}"); do
        [[ " ${HOST_PIDS[*]} " == *" $pid "* ]] || echo "$pid"
    done
}
# The processes below PID, the deepest first.
host_descendants() {
    local child
    for child in $(pgrep -P "$1"); do
        host_descendants "$child"
        echo "$child"
    done
}
host_cleanup() {
    local pid left=()
    # The panes first: what runs in them ends on the hang-up, and closes its
    # ssh connection while its control socket is still there.
    e2e_tmux kill-server 2>/dev/null
    e2e_poll eval '[[ -z "$(host_users_of_work)" ]]'
    # What did not (the ssh master of a case that failed) ends here, and the
    # servers with what they started: a connection's sshd and its command
    # outlive the listening one.
    for pid in $(host_users_of_work) "${HOST_PIDS[@]}"; do
        left+=($(host_descendants "$pid") "$pid")
    done
    for pid in "${left[@]}"; do kill "$pid" 2>/dev/null; done
    E2E_TIMEOUT=1 e2e_poll eval '! host_running "${left[@]}"'
    for pid in "${left[@]}"; do host_running "$pid" && kill -9 "$pid"; done
    e2e_cleanup
}
# Any of the PIDs runs (an ended one of ours, not yet reaped, does not).
host_running() { ps -o stat= -p "$(IFS=,; echo "$*")" | grep -qv '^Z'; }
trap host_cleanup EXIT

host_free_port() {
    /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

host_listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

host_recorder() {  # file [directory first on the commands' PATH]
    local script path=""
    script="$E2E_WORK/recorder-$(basename "$1").sh"
    [[ -z "${2:-}" ]] || path="PATH=$(printf '%q' "$2"):\$PATH "
    {
        echo '#!/bin/sh'
        echo '[ "$1" = -c ] && shift'
        echo "printf '%s\\0' \"\$1\" >>$(printf '%q' "$1")"
        echo "${path}exec /bin/sh -c \"\$1\""
    } >"$script"
    chmod +x "$script"
    echo "$script"
}

# A directory of stand-ins for clients the ssh host lacks: those of the
# example's entries that would reach beyond this machine, whatever this
# machine has installed.
host_absent_clients() {
    local absent="$E2E_WORK/absent"
    mkdir -p "$absent" && [[ -d "$absent" ]] || fail "no $absent"
    printf '#!/bin/sh\necho "sh: 1: ${0##*/}: not found" >&2\nexit 127\n' >"$absent/gopher"
    chmod +x "$absent/gopher"
    echo "$absent"
}

host_start_sshd() {
    [[ -x /usr/sbin/sshd ]] || fail "sshd is missing (Debian package openssh-server; see scripts/deps.sh)"
    if [[ $(id -u) -ne 0 && ! -d /run/sshd ]]; then
        echo "SKIPPED: sshd needs /run/sshd, which only root can make here"
        exit 77
    fi
    local dir="$E2E_WORK/sshd" recorder
    mkdir -p "$dir" && chmod 700 "$dir"
    [[ $(id -u) != 0 ]] || mkdir -p /run/sshd  # its privilege separation directory
    ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key" || fail "no host key"
    ssh-keygen -q -t ed25519 -N '' -f "$dir/user_key" || fail "no user key"
    cp "$dir/user_key.pub" "$dir/authorized_keys"
    SSH_PORT=$(host_free_port)
    recorder=$(host_recorder "$E2E_WORK/ssh.received" "$(host_absent_clients)")
    printf '%s\n' \
        "Port $SSH_PORT" \
        "ListenAddress 127.0.0.1" \
        "HostKey $dir/host_key" \
        "AuthorizedKeysFile $dir/authorized_keys" \
        "PermitRootLogin prohibit-password" \
        "KbdInteractiveAuthentication no" \
        "UsePAM no" \
        "StrictModes no" \
        "PidFile $dir/sshd.pid" \
        "SetEnv SHLVL=1" \
        "ForceCommand $recorder -c \"\$SSH_ORIGINAL_COMMAND\"" "$@" >"$dir/sshd_config"
    # (SHLVL: bash, the account's shell, reads ~/.bashrc for a command from
    # sshd only at the top level; the machine's own start-up files are not
    # what the tests are about, and may be slow.)
    /usr/sbin/sshd -D -e -f "$dir/sshd_config" 2>"$dir/sshd.log" &
    SSHD_PID=$!
    HOST_PIDS+=("$SSHD_PID")
    e2e_poll host_listening "$SSH_PORT" || fail "sshd did not listen: $(cat "$dir/sshd.log")"
    printf '[127.0.0.1]:%s %s\n' "$SSH_PORT" "$(cut -d' ' -f1,2 "$dir/host_key.pub")" >"$dir/known_hosts"
    SSH_OPTIONS=(-F /dev/null -p "$SSH_PORT" -i "$dir/user_key" -o IdentitiesOnly=yes
        -o "UserKnownHostsFile=$dir/known_hosts" -o StrictHostKeyChecking=yes -o BatchMode=yes)
}

host_stop_sshd() {
    kill "$SSHD_PID" 2>/dev/null
    wait "$SSHD_PID" 2>/dev/null
}

host_start_ftp() {
    /usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null ||
        fail "pyftpdlib is missing (Debian package python3-pyftpdlib; see scripts/deps.sh)"
    local tree="$E2E_WORK/ftp-tree"
    mkdir -p "$tree/pub/charts" && printf 'tide table\n' >"$tree/pub/charts/tides.txt"
    FTP_PORT=$(host_free_port)
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/ftpserver.py" "$FTP_PORT" "$tree" \
        "$E2E_WORK/ftp.received" 2>"$E2E_WORK/ftp.log" &
    FTPD_PID=$!
    HOST_PIDS+=("$FTPD_PID")
    e2e_poll host_listening "$FTP_PORT" || fail "the FTP server did not listen: $(cat "$E2E_WORK/ftp.log")"
}

host_stop_ftp() {
    kill "$FTPD_PID" 2>/dev/null
    wait "$FTPD_PID" 2>/dev/null
}

# What still runs in terminal session SID (a pane's), other than the pane's
# own shell and its closing sleep (and the dead not yet reaped).
host_left_in_session() {
    ps -s "$1" -o pid=,args= | grep -v -e ' bash ' -e ' sleep 3600$' -e '<defunct>$'
}
