#!/usr/bin/env bash
# The headline figures in one run, written as the "## Summary" section at the
# top of bench/results.md: the serial solve against dgesv, stripegauss
# against singlegauss beside the machine's ceiling and pdgesv, fresh launches
# of stripegauss against its warm trials, singlegauss and dgesv on P
# threads, the warm stripes against dgesv on P threads at 16000 on both
# systems, one column's
# collectives against the shared-memory reference, and printing against
# printf. Runs the benches that make them (each rewrites its own section):
# bench/solve_bench.sh, bench/breakdown_bench.sh, bench/launch_bench.sh,
# bench/collective_bench.sh and bench/format_bench.sh. Time it on cores that nothing else uses.
#
#   bash bench/summary_bench.sh
#
# Settings, from the environment:
#   SUMMARY_PROCS        process counts of the parallel figures (2 4 8 15, up to the cores)
#   SUMMARY_REPORT_ONLY  1: no runs, the summary again from the last run's data
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
cores=$(nproc)
procs=${SUMMARY_PROCS:-$(for p in 2 4 8 15; do [ "$p" -le "$cores" ] && echo -n "$p "; done)}
procs=${procs% }
commit=$(git rev-parse --short HEAD)
machine=$(describe_machine)

# Runs one bench, noting its start, its load before and after, and its command.
steps=build-bench/bench/summary-steps.tsv
step() {
  local name=$1 start load_before
  shift
  start=$(date -u '+%Y-%m-%d %H:%M')
  load_before=$(load_average)
  env "$@"
  printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$start" "$load_before" "$(load_average)" "$*" >>"$steps"
}
if [ "${SUMMARY_REPORT_ONLY:-0}" != 1 ]; then
  mkdir -p build-bench/bench
  : >"$steps"
  # The scaling section is made from this run's data alone.
  rm -rf build-bench/bench/breakdown-data
  step solve SOLVE_BENCH_ORDERS="4000 8000" SOLVE_BENCH_PAR_ORDERS=4000 SOLVE_BENCH_PROCS=1 bash bench/solve_bench.sh
  step scaling BREAKDOWN_ORDERS=8000 BREAKDOWN_PROCS="$procs" BREAKDOWN_PDGESV_PROCS="$procs" bash bench/breakdown_bench.sh
  # Order 16000 on the process counts its targets name.
  large_procs=$(for p in 8 15; do [ "$p" -le "$cores" ] && echo -n "$p "; done)
  if [ -n "$large_procs" ]; then
    step scaling-16000 BREAKDOWN_ORDERS=16000 BREAKDOWN_PROCS="${large_procs% }" \
      BREAKDOWN_PDGESV_PROCS="${large_procs% }" bash bench/breakdown_bench.sh
  fi
  step launches LAUNCH_ORDERS="8000 16000" LAUNCH_PROCS="$procs" bash bench/launch_bench.sh
  step collectives COLLECTIVE_PROCS="$procs" bash bench/collective_bench.sh
  step printing bash bench/format_bench.sh
  printf 'commit\t%s\n' "$commit" >>"$steps"
fi
commit=$(awk -F'\t' '$1 == "commit" { print $2 }' "$steps")

# When, at which load and by which command a figure was made.
made() {
  awk -F'\t' -v n="$1" '$1 == n { printf "%s UTC, load %s to %s; `%s`", $2, $3, $4, $5 }' "$steps"
}

section=$(mktemp)
{
  echo "Made in one run by \`bash bench/summary_bench.sh\` at commit $commit on $machine; each row says when its"
  echo "bench ran, the load average (1, 5, 15 minutes) before and after it, and the command that makes it again."
  echo "The sections below hold the whole runs."
  echo
  echo "| Figure | Value | Made |"
  echo "|---|---|---|"
  # singlegauss against one-thread dgesv, best times (section Solve).
  kernel=$(awk -F'\t' '$1 == "fact" && $2 == "openblas_core" { v = $3 } END { print v }' build-bench/bench/solve-data/all.tsv)
  awk -F'\t' -v made="$(made solve)" -v kernel="$kernel" '$1 == "row" && $5 == 1 && ($2 == "singlegauss" || $2 == "dgesv") { t[$2 "|" $3 "|" $4] = $9; n[$4] = 1; s[$3] = 1 }
    END { for (o in n) for (y in s) if (("singlegauss|" y "|" o) in t && ("dgesv|" y "|" o) in t)
            printf "| singlegauss / dgesv (one thread, OpenBLAS kernel %s), %s system, order %d | %.2f | %s |\n", kernel, y, o, t["singlegauss|" y "|" o] / t["dgesv|" y "|" o], made }' \
    build-bench/bench/solve-data/serial.tsv | sort -t'|' -k2
  # stripegauss's speed-up, the ceiling and pdgesv, on OpenBLAS's own kernel,
  # and the stripes against dgesv on P threads (section Scaling): columns P,
  # speed-up, ceiling, stripes' bound, pdgesv's speed-up, stripegauss's time,
  # dgesv's and its kernel.
  for order in 8000 16000; do
    name=scaling
    [ "$order" = 8000 ] || name=scaling-$order
    for system in dense test; do
      data=build-bench/bench/breakdown-data
      [ -f "$data/plots/scale_${system}_$order.dat" ] || continue
      pdgesv_kernel=$(awk -F'\t' '$1 == "fact" && $2 == "openblas_core_pdgesv" { v = $3 } END { print v }' "$data/$order"-*.tsv)
      awk -v y="$system" -v n="$order" -v made="$(made "$name")" -v kernel="$pdgesv_kernel" '{
        printf "| stripegauss over singlegauss, %s system, order %d, %d processes | %.2f (ceiling %s, %.2f of it; stripes\047 bound %.2f; pdgesv %s, OpenBLAS kernel %s) | %s |\n",
          y, n, $1, $2, $3, $3 == "NaN" ? 0 : $2 / $3, $4, $5 == "NaN" ? "-" : sprintf("%.2f", $5), kernel, made
        if ($7 != "NaN")
          printf "| stripegauss (warm) / dgesv on as many threads, %s system, order %d, %d processes | %.2f (%.3f s against %.3f s, OpenBLAS kernel %s) | %s |\n",
            y, n, $1, $6 / $7, $6, $7, $8, made }' "$data/plots/scale_${system}_$order.dat"
    done
  done
  # Fresh launches (section Launches): columns N, P, span, slow root, warm,
  # launch / warm, printed, printed / span, singlegauss, speed-up, dgesv, dgesv with
  # the kernel forced, span / the faster dgesv, carried alone, printed / (span +
  # carried).
  awk -F'|' -v made="$(made launches)" '$2 ~ /^ [0-9]+ $/ && $3 ~ /^ [0-9]+ $/ {
      gsub(/ /, "", $2); gsub(/ /, "", $3)
      printf "| stripegauss launched, order %s, %s processes: solve span / warm trial | %s (span %s, slow root %s, warm %s s) | %s |\n", $2, $3, $7, $4, $5, $6, made
      printf "| stripegauss launched, order %s, %s processes: speed-up over singlegauss launched | %s | %s |\n", $2, $3, $11, made
      printf "| stripegauss launched, order %s, %s processes: solve span / dgesv on as many threads | %s (dgesv %s s, kernel forced %s s) | %s |\n", $2, $3, $14, $12, $13, made
      printf "| stripegauss launched, order %s, %s processes: printed time / solve span | %s (printed %s s) | %s |\n", $2, $3, $9, $8, made
      printf "| stripegauss launched, order %s, %s processes: printed time / (solve span + the launcher carrying the output alone) | %s (carried alone %s s) | %s |\n", $2, $3, $16, $15, made
    }' <(sed -n '/^## Launches/,/^## /p' bench/results.md) | sed 's/  */ /g'
  # One column's collectives with the shipped settings (section Collectives).
  awk -F'|' -v made="$(made collectives)" '$3 ~ /shipped/ {
      printf "| one column'"'"'s collectives, %s (shipped), %d processes, nonblocking / shared-memory reference | %.2f (%s us against %s) | %s |\n",
        $2, $4, $9, $6, $7, made }' <(sed -n '/^## Collectives/,/^## /p' bench/results.md) | sed 's/  */ /g'
  # FormatField against printf (section Printing).
  awk -F'|' -v made="$(made printing)" '$2 ~ /initial system/ && $3 ~ /printf\("%7.4f "\)` buffered/ {
      printf "| `printf(\"%%7.4f \")` (buffered) / `FormatField`, the printed test system | %s | %s |\n", $6, made }' \
    <(sed -n '/^## Printing/,/^## /p' bench/results.md) | sed 's/  */ /g'
} >"$section"
cat "$section"
write_section Summary "$section"
