#!/usr/bin/env bash
# Sets up, builds and starts a program.
#   scripts/run.sh                    singlegauss
#   scripts/run.sh stripegauss [N]    stripegauss on N processes (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-singlegauss}
bash scripts/build.sh >/dev/null
case "$program" in
  singlegauss) exec ./build/serial/singlegauss ;;
  stripegauss)
    # MPICH's launcher as the build found it, not whatever the bare mpiexec points at.
    mpiexec=$(sed -n 's/^MPIEXEC_EXECUTABLE:FILEPATH=//p' build/CMakeCache.txt)
    source scripts/transport.sh
    # shellcheck disable=SC2046
    exec env $(transport_environment "$(sed -n 's/^GAUSS_MPI:STRING=//p' build/CMakeCache.txt)") \
      "$mpiexec" -n "${2:-$(nproc)}" ./build/parallel/stripegauss ;;
  *) echo "unknown program: $program (singlegauss or stripegauss)" >&2; exit 2 ;;
esac
