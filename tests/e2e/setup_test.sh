#!/usr/bin/env bash
# setup end to end: the questionnaire in a real 80x25 terminal (tmux), then
# unattended with piped answers.
source "$(dirname "$0")/lib.sh"

setup_bin="$BIN_DIR/setup"
[[ -x "$setup_bin" ]] || fail "no $setup_bin"

expect_bytes() {  # file, printf format of the expected bytes
    cmp -s "$1" <(printf "$2") || fail "$1 differs: $(od -c "$1" 2>&1)"
}

# --- In a terminal -----------------------------------------------------------

work="$E2E_WORK/tty"
mkdir -p "$work"
e2e_run s "$work" "$setup_bin"
e2e_wait_screen s "Please type your user i.d."
e2e_keys s -l "jdoe"
e2e_keys s Enter
e2e_wait_screen s "Now type your full e-mail address"
e2e_keys s -l "jdoe@example.net"
e2e_keys s Enter
e2e_wait_screen s "(Do not include dash)"
e2e_keys s -l "5551234"
e2e_keys s Enter
e2e_wait_screen s " 2 - 7E1"
# Keys whose sequences hold the bytes 1 and 2 (ESC [ 1 ; 2 A, ESC [ 1 5 ~ ...)
# must not answer, nor show anything.
e2e_keys s S-Up F1 F5 F12 Up Escape x 9
e2e_keys s 2
e2e_wait_screen s "Choose a unix newsreader"
[[ "$(e2e_row s 15)" == "--->" ]] || fail "row 15 after ignored keys: [$(e2e_row s 15)]"
e2e_keys s 1
e2e_wait_screen s "at the end of the pathname"
e2e_keys s -l 'c:\ravlo'
e2e_keys s Enter
e2e_expect_status s 0
e2e_expect_tty_restored s

# The closing text stays on the normal screen, the questions scrolled up by
# four rows above it.
expected_screen=$(
    cat <<'SCREEN'
 your user i.d. would be jdoe)
----> jdoe
Now type your full e-mail address
---> jdoe@example.net
Please enter the telephone number of your server
      (Do not include dash)
---> 5551234
 Connect at:
 1 - 8N1
 2 - 7E1
--->
Choose a unix newsreader
(If you're not sure hit ENTER)
1 - rn
2 - trn
---> (Enter=rn)

PLEASE ENTER THE PATHNAME THAT YOU UNZIPPED RAVLO INTO
IN FORM OF ----> c:\pathname
note: DO NOT INCLUDE a "\" at the end of the pathname
c:\ravlo
To start Ravlo type ----> RAVLO <port> <baudrate>
<port> = Your modem's comm port (1-4)
<baudrate> = 300,600,1200,2400,4800,9600,19200,38400,57600, or 115200
SCREEN
)
# (tmux may show the last output a moment after the status is in.)
top_is() { [[ "$(e2e_screen "$1" | head -n 24)" == "$2" ]]; }
e2e_poll top_is s "$expected_screen" ||
    fail "screen after the end: $(diff <(echo "$expected_screen") <(e2e_screen s | head -n 24))"
expect_bytes "$work/YOURINFO.\$\$\$" 'jdoe\r\njdoe@example.net\r\n5551234\r\n7E1\r\nc:\\ravlo\r\n'
expect_bytes "$work/READER.\$\$\$" 'rn\r\n'

# --- Ctrl-C at a question: "^C", status 255, the files as they were ----------

work="$E2E_WORK/break"
mkdir -p "$work"
printf 'old\r\n' >"$work/READER.\$\$\$"
e2e_run b "$work" "$setup_bin"
e2e_wait_screen b "Please type your user i.d."
e2e_keys b -l "jd"
# Echoed first: a Ctrl-C before setup has read them would discard them unread.
e2e_wait_screen b "----> jd"
e2e_keys b C-c
e2e_expect_status b 255
e2e_expect_tty_restored b
row_is() { [[ "$(e2e_row "$1" "$2")" == "$3" ]]; }
e2e_poll row_is b 6 "----> jd^C" || fail "row 6 after Ctrl-C: [$(e2e_row b 6)]"
[[ "$(ls -A "$work")" == 'READER.$$$' ]] || fail "Ctrl-C left: $(ls -A "$work")"
expect_bytes "$work/READER.\$\$\$" 'old\r\n'

# --- Piped: one line per typed answer, one key per key question -------------

work="$E2E_WORK/piped"
mkdir -p "$work"
cd "$work" || fail "no $work"
# What a run killed while writing left behind goes at the next start.
touch -d '1 minute ago' "YOURINFO.\$\$\$.ny5APS" "READER.\$\$\$.Q7sd0k"
printf 'jdoe\njdoe@example.net\n5551234\n12c:\\ravlo\n' | "$setup_bin" >/dev/null
status=$?
[[ $status == 0 ]] || fail "piped run ended with status $status"
expect_bytes "YOURINFO.\$\$\$" 'jdoe\r\njdoe@example.net\r\n5551234\r\n8N1\r\nc:\\ravlo\r\n'
expect_bytes "READER.\$\$\$" 'trn\r\n'
[[ "$(ls -A)" == $'READER.$$$\nYOURINFO.$$$' ]] || fail "piped run left: $(ls -A)"

# Input ending early ends setup without touching the files.
printf 'old\r\n' >"READER.\$\$\$"
rm -f "YOURINFO.\$\$\$"
printf 'jdoe\njdoe@example.net\n5551234\n2' | "$setup_bin" >/dev/null
status=$?
[[ $status == 254 ]] || fail "piped input ending early: status $status, expected 254"
[[ "$(ls -A)" == 'READER.$$$' ]] || fail "piped input ending early left: $(ls -A)"
expect_bytes "READER.\$\$\$" 'old\r\n'

echo "setup e2e: all checks passed"
