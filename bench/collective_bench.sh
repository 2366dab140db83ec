#!/usr/bin/env bash
# One column's collectives of stripegauss, as the program makes them, beside
# what this machine can do for the same exchange (collective_bench's
# shared-memory reference), on the processes of one host: MPICH and Open MPI,
# each with its defaults and with the transport that scripts/transport.sh
# ships. Writes the "## Collectives" section of bench/results.md.
#
#   bash bench/collective_bench.sh
#
# Settings, from the environment:
#   COLLECTIVE_PROCS   process counts        (2 4 8 15, up to the cores)
#   COLLECTIVE_ORDER   the row's order       (8000)
#   COLLECTIVE_BIND    none or core, as bench/breakdown_bench.sh's BREAKDOWN_BIND (none)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
cores=$(nproc)
procs=${COLLECTIVE_PROCS:-$(for p in 2 4 8 15; do [ "$p" -le "$cores" ] && echo -n "$p "; done)}
order=${COLLECTIVE_ORDER:-8000}
bind=${COLLECTIVE_BIND:-none}

bash scripts/setup.sh >/dev/null
for mpi in mpich openmpi; do
  cmake -S . -B "build-bench-$mpi" -DCMAKE_BUILD_TYPE=Release -DGAUSS_MPI=$mpi >/dev/null
  cmake --build "build-bench-$mpi" -j "$cores" --target collective_bench >/dev/null
done

# The environment words of one setting of MPI.
setting_environment() {
  case "$2" in
    defaults) ;;
    shipped) transport_environment "$1" ;;
  esac
}

# One line: P, the MPI, its setting, the three times and the two ratios.
measure() {
  local mpi=$1 setting=$2 p=$3 launcher
  if [ "$mpi" = mpich ]; then
    launcher=(mpiexec.mpich -n "$p" $(launch_binding "$bind" "$p"))
  else
    launcher=(mpiexec.openmpi --oversubscribe -n "$p" --bind-to none)
    [ "$(id -u)" -ne 0 ] || launcher+=(--allow-run-as-root)
  fi
  # shellcheck disable=SC2046
  env $(setting_environment "$mpi" "$setting") "${launcher[@]}" \
    "build-bench-$mpi/bench/collective_bench" "$order" 2000 5 |
    awk -v mpi="$mpi" -v setting="$setting" -v p="$p" '/shared-memory reference/ {
      gsub(/[(),x]/, " "); printf "| %s | %s | %d | %s | %s | %s | %.2f | %.2f |\n", mpi, setting, p, $5, $10, $13, $17, $18 }'
}

source scripts/transport.sh
# The shipped settings of MPI in words.
shipped_words() {
  local words
  words=$(transport_environment "$1")
  if [ -z "$words" ]; then echo "its defaults"; else echo "\`${words% }\`"; fi
}
section=$(mktemp)
trap 'rm -f "$section"' EXIT
{
  echo "Run of $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD), by \`bash bench/collective_bench.sh\`,"
  echo "load average $(load_average | sed 's/ /, /g') before it; machine: $(describe_machine)."
  echo
  echo "Microseconds per column of order $order: \`MPI_Allreduce\` (MAXLOC) of one \`MPI_DOUBLE_INT\`, then from the winner"
  echo "\`MPI_Bcast\` of one int and of Size + 1 doubles, blocking and nonblocking (started, then waited for, as"
  echo "stripegauss makes them), beside the same exchange through shared memory (\`MPI_Win_allocate_shared\`, processes"
  echo "spinning on flags), which is what the machine can do; best of 5 rounds of 2000 columns. \"shipped\" is"
  echo "scripts/transport.sh, which scripts/run.sh and the README's commands use: for MPICH"\
    "$(shipped_words mpich), for Open MPI $(shipped_words openmpi)."
  echo
  echo "| MPI | setting | P | blocking | nonblocking | reference | blocking / reference | nonblocking / reference |"
  echo "|---|---|--:|--:|--:|--:|--:|--:|"
  for p in $procs; do
    for mpi in mpich openmpi; do
      for setting in defaults shipped; do measure "$mpi" "$setting" "$p"; done
    done
  done
} >"$section"
cat "$section"
[ "${COLLECTIVE_NO_WRITE:-0}" = 1 ] || write_section Collectives "$section"
