# The WiFi modem end-to-end scripts share this (source it after
# linesupport.sh): a real telnetd under socat on 127.0.0.1, whose login notes
# the name and starts the host's shell, and a case that dials it.
[[ -x /usr/sbin/telnetd ]] || fail "telnetd is missing (Debian package inetutils-telnetd; see scripts/deps.sh)"

# The server: telnetd under socat, its login a prompt that notes the name and
# starts the host's shell.
port=$(host_free_port)
logins="$E2E_WORK/logins"
cat >"$E2E_WORK/login.sh" <<LOGIN
#!/bin/sh
printf 'The test host (telnet)\r\n\r\nhost login: '
read name
echo "\$name" >>'$logins'
cd '$hosthome'
exec env -i PATH='$hostbin:/usr/bin:/bin' HOME='$hosthome' TERM=dumb PS1='\$ ' bash --noprofile --norc -i
LOGIN
chmod +x "$E2E_WORK/login.sh"
socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" \
    EXEC:"/usr/sbin/telnetd -h -E $E2E_WORK/login.sh",nofork 2>/dev/null &
HOST_PIDS+=($!)
e2e_poll host_listening "$port" || fail "telnetd did not listen on $port"

wifi_start() {  # name rate
    e2e_run "$1" "$E2E_WORK/$1.d" env RAVLO_PORT1="$E2E_WORK/$1.port" RAVLO_DIAL_WAIT=2 \
        XDG_CONFIG_HOME="$E2E_WORK/$1.config" "$ravlo" 1 "$2"
    PANE_SESSION[$1]=$(ps -o sid= -p "$(e2e_pid "$1")" | tr -d ' ')
}

# Dials, logs in through telnetd, runs a command at the menu's prompt and
# hangs up.
wifi_call() {  # name rate connect-words
    local name="$1"
    wifi_start "$name" "$2"
    e2e_wait_screen "$name" "$3"
    e2e_wait_screen "$name" "NEWSGROUPS:"
    e2e_poll grep -qx "jdoe" "$logins" || fail "$name: telnetd's login got $(cat "$logins" 2>&1)"
    e2e_keys "$name" l
    e2e_wait_screen "$name" "enter Unix command:"
    e2e_keys "$name" -l "printf 'eight bits: \\303\\251\\n'"
    e2e_keys "$name" Enter
    e2e_wait_screen "$name" "eight bits: é"
    e2e_command_ended "$name"
    e2e_keys "$name" q
    e2e_wait_screen "$name" "Hung up."
    expect_clean_end "$name" 0
    : >"$logins"
}

