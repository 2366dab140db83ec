#!/usr/bin/env bash
# Where stripegauss's solve spends its time: for each order and process count
# the parts of the solve on every rank (parallel_solve_bench --breakdown 1),
# beside singlegauss's solve alone and the machine's own ceiling, P copies of
# singlegauss's solve at once (P x one solve's time / the slowest copy's
# time when the P run together). Prints Markdown; builds in build-bench/ as
# bench/solve_bench.sh does.
#
#   bash bench/breakdown_bench.sh
#
# Settings, from the environment:
#   BREAKDOWN_ORDERS  orders                                  (8000)
#   BREAKDOWN_PROCS   process counts                          (2 4 8 15)
#   BREAKDOWN_TRIALS  stripegauss trials per system (best kept), and
#                     rounds of the ceiling around them        (3)
#   BREAKDOWN_LAUNCH  extra launcher arguments                 (-bind-to none)
#   BREAKDOWN_BEFORE  build directory of another tree (-DGAUSS_BENCH=ON) whose
#                     stripegauss runs right after this one's, as "before"
set -euo pipefail
cd "$(dirname "$0")/.."

orders=${BREAKDOWN_ORDERS:-8000}
procs=${BREAKDOWN_PROCS:-2 4 8 15}
trials=${BREAKDOWN_TRIALS:-3}
launch=${BREAKDOWN_LAUNCH:--bind-to none}
before=${BREAKDOWN_BEFORE:-}

source bench/common.sh
build_solve_bench solve_bench parallel_solve_bench
export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Seconds of singlegauss's solve in each of Copies copies run at once; each
# copy holds three matrices, and copies that would not fit in the memory
# available are not started (the ceiling is then 0).
serial_solves() {
  local order=$1 system=$2 copies=$3 c
  local available
  available=$(awk '$1 == "MemAvailable:" { print $2 * 1024 }' /proc/meminfo)
  if awk -v n="$order" -v c="$copies" -v a="$available" 'BEGIN { exit !(c * 3 * 8 * n * n > 0.8 * a) }'; then
    echo 1e300
    return
  fi
  for c in $(seq "$copies"); do
    build-bench/bench/solve_bench --serial-only 1 --systems "$system" --orders "$order" --trials 1 \
      >"$scratch/copy$c" &
  done
  wait
  # The best time of the singlegauss row.
  for c in $(seq "$copies"); do awk -F'\t' '$1 == "row" && $2 == "singlegauss" { print $9 }' "$scratch/copy$c"; done
}

echo "Load average before: $(load_average)"
summary="| Solve | System | N | P | singlegauss alone (s) | stripegauss (s) | Speed-up | Ceiling | Speed-up / ceiling | Stripes' bound |
|---|---|--:|--:|--:|--:|--:|--:|--:|--:|"
for order in $orders; do
  for p in $procs; do
    declare -A alone_of ceiling_of
    for system in test dense; do
      best_alone=1e300 best_ceiling=0
      for round in $(seq "$trials"); do
        alone=$(serial_solves "$order" "$system" 1)
        slowest=$(serial_solves "$order" "$system" "$p" | sort -g | tail -1)
        best_alone=$(awk -v a="$alone" -v b="$best_alone" 'BEGIN { print (a < b) ? a : b }')
        best_ceiling=$(awk -v a="$alone" -v s="$slowest" -v p="$p" -v b="$best_ceiling" \
          'BEGIN { c = p * a / s; print (c > b) ? c : b }')
      done
      alone_of[$system]=$best_alone
      ceiling_of[$system]=$best_ceiling
      echo "singlegauss, $system system, order $order: alone $best_alone s, ceiling on $p processes $best_ceiling"
    done
    for tree in build-bench $before; do
      label=stripegauss
      [ "$tree" = build-bench ] || label="stripegauss before ($tree)"
      echo
      echo "### $label"
      # shellcheck disable=SC2086
      "$mpiexec" -n "$p" $launch "$tree/bench/parallel_solve_bench" --breakdown 1 --orders "$order" \
        --trials "$trials" >"$scratch/breakdown"
      cat "$scratch/breakdown"
      for system in test dense; do
        summary+=$'\n'$(awk -v sys="$system" -v alone="${alone_of[$system]}" -v ceiling="${ceiling_of[$system]}" \
          -v label="$label" '
          $1 == sys && $2 == "system," {
            split($0, f, "best of [0-9]+, "); split(f[2], t, " "); split($0, b, "bound "); s = alone / t[1]
            printf "| %s | %s | %d | %d | %.3f | %.4f | %.2f | %.2f | %.2f | %.2f |", label, sys, $4, $5, alone,
              t[1], s, ceiling, s / ceiling, b[2] }' "$scratch/breakdown")
      done
    done
  done
done
echo
echo "$summary"
echo
echo "Load average after: $(load_average)"
