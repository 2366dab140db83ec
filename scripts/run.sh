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
    mpi=$(sed -n 's/^GAUSS_MPI:STRING=//p' build/CMakeCache.txt)
    # Open MPI's progress thread resolves its first call lazily while the main
    # thread may still be loading components, which once crashed a launch in
    # the dynamic loader; bound at load, no call enters the resolver.
    if [ "$mpi" = openmpi ]; then export LD_BIND_NOW=${LD_BIND_NOW:-1}; fi
    source scripts/transport.sh
    # The launchers give a signal a status of their own (MPICH's 0 for the
    # processes it collects after passing the signal on, Open MPI's 1), which
    # read as the program's: a signal that reaches this script too, as Ctrl-C
    # and a closed terminal do, ends it by that signal once the launcher has.
    ended_by=""
    for signal in INT TERM HUP; do
      # shellcheck disable=SC2064
      trap "ended_by=$signal" "$signal"
    done
    status=0
    # shellcheck disable=SC2046
    env $(transport_environment "$mpi") \
      "$mpiexec" -n "${2:-$(nproc)}" ./build/parallel/stripegauss || status=$?
    if [ -n "$ended_by" ]; then
      trap - "$ended_by"
      kill -s "$ended_by" $$
    fi
    exit "$status" ;;
  *) echo "unknown program: $program (singlegauss or stripegauss)" >&2; exit 2 ;;
esac
