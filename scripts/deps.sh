#!/usr/bin/env bash
# Checks the system packages the build needs and installs a missing one with
# apt-get when running as root; otherwise stops and names it.
#
#   scripts/deps.sh [base | test | deb | bench | fuzz]
#
# base: building and the tests' own tools; test: also a news server (inn2),
# an ssh server and client, an ftp client and server, socat and lrzsz, the
# servers and clients of the whole-host test, and the packaging tools, which
# tests start and run, and clang-format for the layout check; deb: the packaging tools; bench: Google Benchmark, sshd, and
# the peers the wire benchmark measures.
set -euo pipefail

# package : a file that shows it is installed
need=(
  "cmake:/usr/bin/cmake"
  "g++:/usr/bin/g++"
  "libncurses-dev:/usr/include/ncursesw/curses.h"
  "libgtest-dev:/usr/include/gtest/gtest.h"
  "tmux:/usr/bin/tmux"
  "groff-base:/usr/bin/groff"
)

# True when clang++ links a libFuzzer program with the sanitizers: their
# runtime comes in a package of its own, which clang does not pull in.
fuzzer_links() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local dir ok=1
  dir=$(mktemp -d)
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' >"$dir/t.cpp"
  if clang++ -fsanitize=fuzzer,address,undefined "$dir/t.cpp" -o "$dir/t" >/dev/null 2>&1; then
    ok=0
  fi
  rm -rf "$dir"
  return $ok
}

packaging=(
  "dpkg-dev:/usr/bin/dpkg-buildpackage"
  "debhelper:/usr/bin/dh"
  "fakeroot:/usr/bin/fakeroot"
  "lintian:/usr/bin/lintian"
)

case "${1:-base}" in
  test)
    need+=("${packaging[@]}" "inn2:/usr/lib/news/bin/innd")
    # The layout check of every C++ file (scripts/format.sh).
    need+=("clang-format:/usr/bin/clang-format")
    # The launcher's hosts: sshd and ssh, the classic ftp client, an FTP server;
    # ps and pgrep to see that nothing it started is left running.
    need+=("openssh-server:/usr/sbin/sshd" "openssh-client:/usr/bin/ssh" "ftp:/usr/bin/ftp"
      "python3-pyftpdlib:/usr/lib/python3/dist-packages/pyftpdlib" "procps:/usr/bin/pgrep")
    # The dial-up line: socat's pseudo-terminal pair is the serial cable to
    # the modem emulator; lrzsz receives ZMODEM sends (and sends them on the
    # test host).
    need+=("socat:/usr/bin/socat" "lrzsz:/usr/bin/rz")
    # The whole host (tests/host): the servers of every entry kind and the
    # clients the package recommends, local mail, the namespace's loopback;
    # a WiFi modem's call in the line's tests goes to the telnetd under socat.
    need+=("inetutils-telnetd:/usr/sbin/telnetd" "inetutils-telnet:/usr/bin/telnet"
      "fingerd:/usr/sbin/in.fingerd" "finger:/usr/bin/finger" "gophernicus:/usr/sbin/gophernicus"
      "gopher:/usr/bin/gopher" "lynx:/usr/bin/lynx" "tin:/usr/bin/tin"
      "exim4-daemon-light:/usr/sbin/exim4" "bsd-mailx:/usr/bin/bsd-mailx"
      "iproute2:/usr/sbin/ip" "openssl:/usr/bin/openssl" "util-linux:/usr/bin/unshare")
    ;;
  deb) need+=("${packaging[@]}") ;;
  bench)
    need+=("libbenchmark-dev:/usr/include/benchmark/benchmark.h")
    # The launcher's figures over ssh, against a private sshd.
    need+=("openssh-server:/usr/sbin/sshd" "openssh-client:/usr/bin/ssh")
    # The line's figures: the modem emulator's cable, ZMODEM, and the telnetd a
    # dialed host name reaches.
    need+=("socat:/usr/bin/socat" "lrzsz:/usr/bin/rz" "inetutils-telnetd:/usr/sbin/telnetd")
    # The peers the wire benchmark measures beside the menu in the same run.
    need+=("dialog:/usr/bin/dialog" "whiptail:/usr/bin/whiptail")
    # And slrn's group list, from a private news server; innd runs only where
    # root can become the news user, and elsewhere the bench goes on without it.
    if [ "$(id -u)" -eq 0 ]; then need+=("slrn:/usr/bin/slrn" "inn2:/usr/lib/news/bin/innd"); fi
    ;;
  fuzz)
    need+=("clang:/usr/bin/clang++")
    # No file to look for: a failed link test makes the runtime count as missing.
    fuzzer_links || need+=("libclang-rt-14-dev:")
    ;;
esac

missing=()
for item in "${need[@]}"; do
  pkg=${item%%:*} file=${item#*:}
  [ -e "$file" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  log=$(mktemp)
  if ! apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}" >"$log" 2>&1; then
    # inn2's configuration step stops when the host name has no domain; with
    # one set in its inn.conf the step goes through.
    conf=/etc/news/inn.conf
    if [ ! -f "$conf" ] || grep -qE '^domain:[[:space:]]*[^[:space:]]' "$conf"; then
      cat "$log" >&2
      rm -f "$log"
      exit 1
    fi
    echo "inn2: the host name has no domain; setting domain: localdomain in $conf"
    sed -i '/^domain:/d' "$conf"
    echo 'domain: localdomain' >>"$conf"
    dpkg --configure -a >/dev/null
    # What the failed step left unpacked or not yet installed.
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}" >/dev/null
  fi
  rm -f "$log"
else
  echo "missing system packages: ${missing[*]}" >&2
  echo "install them (for example: sudo apt-get install ${missing[*]}) and run make again" >&2
  exit 1
fi
