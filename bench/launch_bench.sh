#!/usr/bin/env bash
# Fresh launches of the built programs, as users start them, beside the warm
# trials of the bench and the references a user could pick instead: for each
# order and process count, in rounds,
#   - stripegauss launched anew (`echo ORDER | mpiexec -n P stripegauss > FILE`),
#     its solve's span taken by a probe preloaded through MPI's profiling
#     interface (bench/SolveSpan.cpp: from the first pivot reduction to the end
#     of back substitution) and its printed "Time of execution", and the
#     launcher carrying that launch's output alone from one process that only
#     writes it (bench/CarryText.cpp), the floor under the trace's share;
#   - the same launch with a root that takes LAUNCH_SLOW_SECONDS to generate
#     the system while the others wait for the scatter (bench/SlowDraws.cpp);
#   - parallel_solve_bench's warm trials on the same processes (the best of
#     3 on the test system, less its scatter and gather);
# beside singlegauss launched anew (its printed time is its solve) and
# OpenBLAS's dgesv on P threads (the pthreads build, with the kernel it picks
# and with the AVX-512 kernel forced where the cores have it: the pthreads
# build has picked the AVX2 one on AVX-512 cores; the faster of the two is the
# reference). Builds
# in build-bench/ as bench/solve_bench.sh does; writes the "## Launches"
# section of bench/results.md.
#
#   bash bench/launch_bench.sh
#
# Settings, from the environment:
#   LAUNCH_ORDERS        orders                                   (8000 16000)
#   LAUNCH_PROCS         process counts, those above the cores left out (4 8 15)
#   LAUNCH_ROUNDS        rounds: launches of each kind per point  (3)
#   LAUNCH_SLOW_SECONDS  the slow root's generation time; 0: no slow launches (10)
#   LAUNCH_OUTPUT        directory of the launches' output files  (/dev/shm)
#   LAUNCH_NO_WRITE      1: print only, leave bench/results.md alone
#   LAUNCH_FORCED_KERNEL OpenBLAS kernel that dgesv also runs with; empty: none
#                        (Cooperlake on cores with AVX-512)
set -euo pipefail
cd "$(dirname "$0")/.."

orders=${LAUNCH_ORDERS:-8000 16000}
procs=${LAUNCH_PROCS:-4 8 15}
rounds=${LAUNCH_ROUNDS:-3}
slow_seconds=${LAUNCH_SLOW_SECONDS:-10}
output_dir=${LAUNCH_OUTPUT:-/dev/shm}

source bench/common.sh
forced_kernel=${LAUNCH_FORCED_KERNEL-$avx512_kernel}
source scripts/transport.sh
build_solve_bench solve_bench parallel_solve_bench solve_span slow_draws carry_text stripegauss singlegauss
transport=$(transport_environment mpich)
# shellcheck disable=SC2086,SC2163
[ -z "$transport" ] || export $transport
unset OPENBLAS_CORETYPE OPENBLAS_L2_SIZE
scratch=$(mktemp -d)
output=$(mktemp -p "$output_dir" launch.XXXXXX)
trap 'rm -rf "$scratch" "$output" "$output.carried"' EXIT

core_count=$(first_cores | tr ',' '\n' | wc -l)

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
spread() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { if (NR) printf "%.3f-%.3f", lo, hi; else print "-" }'; }
# Jiffies of the cores LIST (comma-separated): "steal total".
steal_jiffies() {
  awk -v list=",$1," '$1 ~ /^cpu[0-9]+$/ && index(list, "," substr($1, 4) ",") {
      for (i = 2; i <= NF; i++) total += $i; steal += $9 }
    END { print steal, total }' /proc/stat
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }

# One launch of stripegauss on COUNT processes at ORDER, with the probes
# PRELOAD; appends "span printed" (seconds) to FILE, or nothing when the run
# did not solve (a singular draw).
launch_stripes() {
  local count=$1 order=$2 preload=$3 file=$4 status=0
  echo "$order" | env LD_PRELOAD="$preload" taskset -c "$(first_cores "$count")" \
    "$mpiexec" -n "$count" build-bench/parallel/stripegauss >"$output" 2>"$scratch/errors" || status=$?
  local span printed
  span=$(awk '/^solve-span/ { print $2 }' "$scratch/errors")
  printed=$(awk '/Time of execution/ { print $NF / 1000 }' "$output")
  if [ "$status" -eq 0 ] && [ -n "$span" ] && [ -n "$printed" ]; then
    echo "$span $printed" >>"$file"
  else
    echo "  (order $order on $count: status $status, not counted)" >&2
  fi
}

# The launcher passing the last launch's output on to the same destination
# from one process alone, on the first COUNT cores; appends its seconds to
# FILE.
carry_output() {
  local count=$1 file=$2
  taskset -c "$(first_cores "$count")" "$mpiexec" -n 1 build-bench/bench/carry_text "$output" >"$output.carried" \
    2>"$scratch/carried" || true
  rm -f "$output.carried"
  awk '/^carried / { print $(NF - 1) }' "$scratch/carried" >>"$file"
}

{
  echo "Run of $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD), by \`bash bench/launch_bench.sh\`"
  echo "(LAUNCH_ORDERS=\"$orders\" LAUNCH_PROCS=\"$procs\" LAUNCH_ROUNDS=$rounds LAUNCH_SLOW_SECONDS=$slow_seconds)."
  echo
  echo "Machine: $(describe_machine); $core_count cores for the run (\`$(first_cores "$core_count")\`); load average"
  echo "$(load_average) before the run. MPICH with scripts/transport.sh's settings; output to a file in $output_dir."
  echo "OpenBLAS $(dpkg-query -W -f='${Version}' libopenblas0-pthread 2>/dev/null), pthreads build, with the kernel it picks and with ${forced_kernel:-no other} forced."
} >"$scratch/head"
cat "$scratch/head"

printf '%s\n' "| N | P | launch span (s) | slow root (s) | warm trial (s) | launch / warm | printed (s) | printed / span | singlegauss (s) | speed-up | dgesv P threads (s) | dgesv, kernel forced (s) | span / faster dgesv | carried alone (s) | printed / (span + carried) | load, steal |" \
  "|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|---|" >"$scratch/table"
for order in $orders; do
  : >"$scratch/serial"
  for _ in $(seq "$rounds"); do
    echo "$order" | taskset -c "$(first_cores 1)" build-bench/serial/singlegauss >"$output" 2>/dev/null &&
      awk '/^ Time: / { print $NF / 1e6 }' "$output" >>"$scratch/serial"
  done
  serial=$(median <"$scratch/serial")
  draws=$(awk -v n="$order" 'BEGIN { print n * (n + 3) / 2 }')
  for count in $procs; do
    [ "$count" -le "$core_count" ] || continue
    : >"$scratch/plain"
    : >"$scratch/carried-times"
    : >"$scratch/slow"
    : >"$scratch/warm"
    load_before=$(load_average)
    steal_before=$(steal_jiffies "$(first_cores "$count")")
    for _ in $(seq "$rounds"); do
      launch_stripes "$count" "$order" "$PWD/build-bench/bench/libsolve_span.so" "$scratch/plain"
      carry_output "$count" "$scratch/carried-times"
      if [ "$slow_seconds" != 0 ]; then
        GAUSS_DRAW_NANOSECONDS=$(awk -v s="$slow_seconds" -v d="$draws" 'BEGIN { print s * 1e9 / d }') \
          launch_stripes "$count" "$order" "$PWD/build-bench/bench/libsolve_span.so:$PWD/build-bench/bench/libslow_draws.so" \
          "$scratch/slow"
      fi
      OPENBLAS_NUM_THREADS=1 taskset -c "$(first_cores "$count")" "$mpiexec" -n "$count" \
        build-bench/bench/parallel_solve_bench --orders "$order" --trials 3 --breakdown 1 |
        sed -n 's/^test system.*best of [0-9]*, \([0-9.]*\) s (scatter and gather \([0-9.]*\) s).*/\1 \2/p' |
        awk '{ print $1 - $2 }' >>"$scratch/warm"
    done
    # dgesv on COUNT threads with kernel KERNEL (empty: its own pick): its median time.
    run_dgesv() {
      threaded_dgesv "$count" "$order" test "$rounds" "$1" | awk -F'\t' '$1 == "row" && $2 == "dgesv" { print $10 }'
    }
    dgesv=$(run_dgesv "")
    forced=-
    [ -z "$forced_kernel" ] || forced=$(run_dgesv "$forced_kernel")
    best_dgesv=$(printf '%s\n' "${dgesv:--}" "$forced" | grep -v '^-$' | sort -g | head -1)
    # The share of the run's cores that the host took for others (steal):
    # above 1%, the row is marked as measured under contention.
    steal=$(echo "$steal_before $(steal_jiffies "$(first_cores "$count")")" |
      awk '{ t = $4 - $2; printf "%.1f", (t > 0) ? 100 * ($3 - $1) / t : 0 }')
    contention=$(awk -v s="$steal" 'BEGIN { if (s + 0 > 1) print ", contended" }')
    span=$(cut -d' ' -f1 "$scratch/plain" | median)
    slow=$(cut -d' ' -f1 "$scratch/slow" | median)
    warm=$(median <"$scratch/warm")
    printed=$(cut -d' ' -f2 "$scratch/plain" | median)
    carried=$(median <"$scratch/carried-times")
    floor=$(awk -v s="$span" -v c="$carried" 'BEGIN { print (s == "-" || c == "-") ? "-" : s + c }')
    printf '| %s | %s | %s (%s, %s) | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s to %s, steal %s%%%s |\n' "$order" "$count" \
      "$span" "$(cut -d' ' -f1 "$scratch/plain" | spread)" "$(wc -l <"$scratch/plain")" "$slow" "$warm" \
      "$(ratio "$span" "$warm")" "$printed" "$(ratio "$printed" "$span")" "$serial" "$(ratio "$serial" "$span")" \
      "${dgesv:--}" "$forced" "$(ratio "$span" "${best_dgesv:--}")" "$carried" "$(ratio "$printed" "$floor")" "$load_before" "$(load_average)" "$steal" "$contention" |
      tee -a "$scratch/table"
  done
done

{
  cat "$scratch/head"
  echo
  echo "Each stripegauss figure is the median over the rounds' launches (their range and count in brackets; a launch"
  echo "that drew a singular system is not counted); \"warm trial\" is the median of the rounds' bench processes, each"
  echo "the best of 3 trials. \"speed-up\" is singlegauss's launch (median; its printed time is its solve) over the"
  echo "launch span; dgesv is the median of as many trials on the same system kind (the programs' test system),"
  echo "with the kernel OpenBLAS picks and with the one forced; the span is compared with the faster."
  echo "\"carried alone\" is the launcher passing each launch's output on to the same destination from one"
  echo "process that does nothing else (bench/CarryText.cpp; median): the floor under the trace's share of the"
  echo "printed time, which the last ratio measures the printed time against."
  echo "The load is the whole machine's; steal is the share of the run's own cores that the host gave to others"
  echo "during the row (above 1%: marked contended, to be measured again)."
  echo
  cat "$scratch/table"
} >"$scratch/section"
[ "${LAUNCH_NO_WRITE:-0}" = 1 ] || write_section "Launches" "$scratch/section"
