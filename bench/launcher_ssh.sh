#!/usr/bin/env bash
# launcher_bench over ssh: a private sshd on 127.0.0.1 (a free port, throwaway
# keys, the end-to-end tests' own helper), stopped at the end.
#
#   bench/launcher_ssh.sh BENCH_DIR     (build/bench: launcher_bench and ravlo)
set -u
export BIN_DIR="${1:?usage: bench/launcher_ssh.sh BENCH_DIR}"
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/../tests/e2e/hosts.sh"
host_start_sshd
"$BIN_DIR/launcher_bench" --ssh "$(id -un)@127.0.0.1" "${SSH_OPTIONS[@]}"
