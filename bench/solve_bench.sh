#!/usr/bin/env bash
# The solve benchmark in one command: installs what it needs, builds in
# build-bench/ (Release, -DGAUSS_BENCH=ON), times singlegauss's solve beside
# LAPACKE_dgesv and stripegauss's solve beside ScaLAPACK's pdgesv in one run,
# prints the table, writes the "## Solve" section of bench/results.md and the
# plot bench/solve.png.
#
#   bash bench/solve_bench.sh
#
# Settings, from the environment:
#   SOLVE_BENCH_ORDERS      orders of the serial solves       (1000 2000 4000 8000)
#   SOLVE_BENCH_PAR_ORDERS  orders of the parallel solves     (4000 8000)
#   SOLVE_BENCH_PROCS       process counts                    (1 2 4 8 ... up to the cores)
#   SOLVE_BENCH_TRIALS      timed trials of each solve        (3)
#   SOLVE_BENCH_BUDGET      seconds that the trials of one solver at one order may take;
#                           a solver predicted to need more is skipped at that order (120)
#   SOLVE_BENCH_NBS         pdgesv block sizes to try         (32 64 128)
#   SOLVE_BENCH_BIND        binding of the parallel runs: none, or core (rank i on the i-th
#                           core that taskset allows, for cores that nothing else uses) (none)
#   SOLVE_BENCH_CORETYPE    OpenBLAS kernel (OPENBLAS_CORETYPE) for this run; "auto": OpenBLAS's
#                           own choice, as its users run it (auto)
#   SOLVE_BENCH_NO_WRITE    1: print only, leave bench/results.md and bench/solve.png alone
#   SOLVE_BENCH_REPORT_ONLY 1: no runs, the table, results.md and the plot again from the data
#                           of the last run (build-bench/bench/solve-data/)
set -euo pipefail
cd "$(dirname "$0")/.."

cores=$(nproc)
default_procs=""
for p in 1 2 4 8 16 32 64 128; do [ "$p" -le "$cores" ] && default_procs+="$p "; done
orders=${SOLVE_BENCH_ORDERS:-1000 2000 4000 8000}
par_orders=${SOLVE_BENCH_PAR_ORDERS:-4000 8000}
procs=${SOLVE_BENCH_PROCS:-$default_procs}
trials=${SOLVE_BENCH_TRIALS:-3}
budget=${SOLVE_BENCH_BUDGET:-120}
nbs=${SOLVE_BENCH_NBS:-32 64 128}
coretype=${SOLVE_BENCH_CORETYPE:-auto}
bind=${SOLVE_BENCH_BIND:-none}
comma() { echo $* | tr ' ' ','; }

source bench/common.sh
build_solve_bench solve_bench parallel_solve_bench

# One thread per process everywhere.
export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
case "$coretype" in
  auto) unset OPENBLAS_CORETYPE OPENBLAS_L2_SIZE ;;
  *) export OPENBLAS_CORETYPE="$coretype" ;;
esac

data=build-bench/bench/solve-data
run_fact() { printf 'fact\t%s\t%s\n' "$1" "$2" >> "$data/run.tsv"; }
if [ "${SOLVE_BENCH_REPORT_ONLY:-0}" != 1 ]; then
  rm -rf "$data"
  mkdir -p "$data"
  run_fact load_before "$(load_average)"
  run_fact started "$(date -u '+%Y-%m-%d %H:%M UTC')"
  # The tree that was just built.
  run_fact commit "$(commit_stamp)"
  seconds_before=$SECONDS

  serial_command="build-bench/bench/solve_bench --orders $(comma $orders) --trials $trials --budget $budget"
  echo "== $serial_command"
  $serial_command | tee "$data/serial.tsv" | awk -f bench/solve_table.awk
  parallel_command="$mpiexec -n P BINDING build-bench/bench/parallel_solve_bench --orders $(comma $par_orders) --trials $trials --budget $budget --nbs $(comma $nbs)"
  for p in $procs; do
    command=${parallel_command/ P / $p }
    command=${command/BINDING/$(launch_binding "$bind" "$p")}
    echo
    echo "== $command"
    $command | tee -a "$data/parallel.tsv" |
      awk -f bench/solve_table.awk hide=1 "$data/serial.tsv" hide=0 -
  done
  run_fact load_after "$(load_average)"
  run_fact minutes "$(( (SECONDS - seconds_before + 59) / 60 ))"
  run_fact serial_command "$serial_command"
  run_fact parallel_command "$parallel_command"
  run_fact orders "$orders"
  run_fact par_orders "$par_orders"
  run_fact procs "$procs"
  run_fact nbs "$(comma $nbs)"
  run_fact bind "$bind"
  run_fact coretype_env "${OPENBLAS_CORETYPE:-unset}"
fi
cat "$data/serial.tsv" "$data/parallel.tsv" "$data/run.tsv" > "$data/all.tsv"

fact() { awk -F'\t' -v k="$1" '$1 == "fact" && $2 == k { v = $3 } END { print v }' "$data/all.tsv"; }
peak=$(fact peak_gflops)
peak_order=$(fact peak_order)
# The serial solve's update at a group's end: the tile kernel against cblas_dgemm.
update_rates="the $(fact tile_kernel) tile kernel on the product of the serial solve's update at a group's end on $(fact update_order)
rows at $(fact update_kernel_gflops) GFLOPS with the rows in memory, $(fact update_kernel_cache_gflops) with one
tile of rows in cache; cblas_dgemm of the same product $(fact update_dgemm_gflops)"
# What the run was made with (in a report of an earlier run, that run's settings).
orders=$(fact orders)
par_orders=$(fact par_orders)
procs=$(fact procs)

# The whole table, FORMAT text or md.
table() { awk -v format="$1" -f bench/solve_table.awk "$data/serial.tsv" "$data/parallel.tsv"; }

# The targets: the serial solve at 4000 within 1.25 x dgesv; stripegauss on 4
# processes at 8000 within 1.25 x pdgesv; at 8000 a speed-up of at least 0.7 P
# over the serial solve for every P up to the physical cores.
targets() {
  awk -F'\t' -v physical="$1" -v procs="$procs" '
    $1 == "row" { median[$2 "|" $3 "|" $4 "|" $5] = $10 }
    function show(what, a, b, limit, kind,   value) {
      if (a == "" || b == "") { printf "- %s: not measured\n", what; return }
      value = kind == "ratio" ? a / b : b / a
      printf "- %s: %.2f (target %s %.2f): %s\n", what, value, kind == "ratio" ? "<=" : ">=", limit,
             (kind == "ratio" ? value <= limit : value >= limit) ? "met" : "not met"
    }
    END {
      count = split(procs, p, " ")
      for (s = 0; s < 2; s++) {
        sys = s ? "dense" : "test"
        show("singlegauss / dgesv time at 4000, " sys " system", median["singlegauss|" sys "|4000|1"], median["dgesv|" sys "|4000|1"], 1.25, "ratio")
        show("stripegauss / pdgesv time on 4 processes at 8000, " sys " system", median["stripegauss|" sys "|8000|4"], median["pdgesv|" sys "|8000|4"], 1.25, "ratio")
        for (i = 1; i <= count; i++) {
          if (p[i] + 0 < 2 || p[i] + 0 > physical) continue
          show("speed-up of stripegauss on " p[i] " processes over singlegauss at 8000, " sys " system", median["stripegauss|" sys "|8000|" p[i]], median["singlegauss|" sys "|8000|1"], 0.7 * p[i], "speedup")
        }
      }
    }' "$data/all.tsv"
}

# Plot data: GFLOPS against order (serial), speed-up against processes (test system).
for solver in singlegauss dgesv; do
  for system in test dense; do
    awk -F'\t' -v s="$solver" -v y="$system" '$1 == "row" && $2 == s && $3 == y && $5 == 1 { print $4, $11 }' \
      "$data/all.tsv" | sort -n > "$data/gflops_${solver}_${system}.dat"
  done
done
for n in $par_orders; do
  for solver in stripegauss pdgesv; do
    base=$([ "$solver" = stripegauss ] && echo singlegauss || echo dgesv)
    awk -F'\t' -v s="$solver" -v b="$base" -v n="$n" '
      $1 == "row" && $2 == b && $3 == "test" && $4 == n && $5 == 1 { base = $10 }
      $1 == "row" && $2 == s && $3 == "test" && $4 == n { time[$5] = $10 }
      END { if (base != "") for (p in time) print p, base / time[p] }' "$data/all.tsv" | sort -n \
      > "$data/speedup_${solver}_${n}.dat"
  done
done
max_procs=$(echo $procs | tr ' ' '\n' | sort -n | tail -1)
max_gflops=$(cat "$data"/gflops_*.dat | awk -v m="$peak" '$2 > m { m = $2 } END { print m }')

physical=$(physical_cores)
echo
echo "== Solve benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Peak: cblas_dgemm ${peak_order}x${peak_order}, one thread, OpenBLAS core $(fact openblas_core): $peak GFLOPS"
echo "Update: $update_rates"
table text
echo
echo "Targets (ratios of medians):"
targets "$physical"

[ "${SOLVE_BENCH_NO_WRITE:-0}" = 1 ] && exit 0

gnuplot -e "data='$data'; output='bench/solve.png'; stamp='$(plot_stamp)'; peak=$peak; ymax=$max_gflops; maxprocs=$max_procs; serial_orders='$(echo $orders | tr ' ' '\n' | sort -n | tr '\n' ' ')'; orders='$par_orders'" \
  bench/plot_solve.gp

version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo "?"; }

section=$(mktemp)
{
  echo "Run of $(fact started) ($(fact minutes) min), commit $(fact commit), by \`bash bench/solve_bench.sh\`."
  echo
  echo "Machine: $(describe_machine);"
  echo "load average $(fact load_before | sed 's/ /, /g') before the run, $(fact load_after | sed 's/ /, /g') after (the machine is shared: other"
  echo "work running meanwhile shows in the times). Compiler: $(describe_build build-bench)."
  echo "OpenBLAS $(version libopenblas0-pthread) on one thread, core **$(fact openblas_core)** (pdgesv's processes: $(fact openblas_core_pdgesv))"
  echo "(OPENBLAS_CORETYPE=$(fact coretype_env)); LAPACKE $(version liblapacke);"
  echo "ScaLAPACK $(version libscalapack-mpich2.2) for MPICH; $(fact mpi_library), \`-bind-to $(fact bind)\`."
  echo
  echo "Peak: \`cblas_dgemm\` ${peak_order} × ${peak_order}, one thread: **$peak GFLOPS**."
  echo
  echo "Update: $update_rates."
  echo
  echo "Commands:"
  echo
  echo "    $(fact serial_command)"
  echo "    $(fact parallel_command)   # P = ${procs% }"
  echo
  echo "(each writes data lines, which \`awk -f bench/solve_table.awk\` renders as the table below)."
  echo
  echo "Each solve runs on a fresh copy of the same system; GFLOPS count 2N³/3 per solve at the median"
  echo "time, and \"Time / ref\" is the median time over that of the reference beside it (dgesv for"
  echo "singlegauss, pdgesv on the same processes for stripegauss). Speed-up: the serial median of the"
  echo "same kind at the same order (singlegauss for stripegauss, dgesv for pdgesv) over this median."
  echo "Residual: ‖Ax − b‖∞ / (‖A‖∞ ‖x‖∞ N ε), worst over the trials, PASSED when at most 16."
  echo "Systems: *test* is the programs' own (\`FillRandomSystem\`, lower triangular, drawn again"
  echo "while a diagonal entry is 0.0), a new draw in each program; *dense* has entries uniform in"
  echo "[−0.5, 0.5) from a fixed seed. stripegauss's time runs from the start of \`ScatterStripes\`"
  echo "to the end of \`GatherSolution\` with the set-up's arrays allocated beforehand, and its Move"
  echo "column is the scatter and the gather within it; pdgesv's time is \`pdgesv\` alone, after the"
  echo "best of the grids and block sizes tried (NB $(fact nbs)) on the test system, and its Move"
  echo "column is the distribution of the system from the root and the collection of x, outside it."
  echo "Work memory: the most that the solve itself allocates (\`operator new\`) on one process"
  echo "beyond the arrays of the run, in KiB and in rows of Size doubles; \"-\" where it is not"
  echo "counted (OpenBLAS and ScaLAPACK allocate with malloc or their own pools)."
  echo
  table md
  echo
  echo "Targets (ratios of medians in this run):"
  echo
  targets "$physical"
  echo
  echo "![GFLOPS against order; speed-up against processes](solve.png)"
} > "$section"

write_section Solve "$section"
rm -f "$section"
echo
echo "Wrote bench/results.md and bench/solve.png"
