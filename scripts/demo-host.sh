#!/bin/sh
# The demo's host: ravlo runs each command line with this as the user's shell
# ($SHELL -c LINE). There is no network in the demo, so it says what the host
# received instead of starting anything (ravlo then says how it ended and
# waits for a key); an ftp command asks for the login as ftp does, so that
# ravlo's answers can be seen.
[ "$1" = -c ] && shift
line=$1

# Each argument on a line of its own.
say() {
  printf 'demo host: %s\n' "$@"
}

case "$line" in
  ftp\ * | *\ ftp\ *)
    host=${line#*ftp }
    host=${host%% *}
    printf 'Connected to %s (the demo host).\n220 demo FTP server ready.\n' "$host"
    printf 'Name (%s:%s): ' "$host" "$(id -un)"
    read -r name || exit 1
    stty -echo 2>/dev/null
    printf '331 Please give your e-mail address as the password.\nPassword:'
    read -r password || exit 1
    stty echo 2>/dev/null
    printf '\n230 Logged in as %s, with the password %s.\n' "$name" "$password"
    while printf 'ftp> ' && read -r command; do
      case "$command" in
        cd\ *) printf '250 Now in %s.\n' "${command#cd }" ;;
        quit | bye | exit) printf '221 Goodbye.\n'; exit 0 ;;
        '') ;;
        *) printf '502 %s: not in the demo (type quit to go back to the menu).\n' "$command" ;;
      esac
    done
    ;;
  mail)
    say "mail: no mail for $(id -un)."
    ;;
  *nosuch*)
    printf 'demo host: %s: not found\n' "$line" >&2
    exit 127
    ;;
  *)
    say "received \"$line\"" "with no network in the demo, nothing was started."
    ;;
esac
