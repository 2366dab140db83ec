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
#   SOLVE_BENCH_BIND        MPICH's -bind-to for the parallel runs (none; core binds rank i to
#                           core i, which suits an otherwise idle machine only)
#   SOLVE_BENCH_CORETYPE    OpenBLAS kernel (OPENBLAS_CORETYPE) for this run; empty: as the
#                           environment has it, "auto": OpenBLAS's own choice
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
coretype=${SOLVE_BENCH_CORETYPE-}
bind=${SOLVE_BENCH_BIND:-none}
comma() { echo $* | tr ' ' ','; }

# The build's packages, then the benchmark's own.
bash bench/setup.sh

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DGAUSS_BENCH=ON >/dev/null
cmake --build build-bench -j "$cores" --target solve_bench parallel_solve_bench >/dev/null
mpiexec=$(cat build-bench/bench/mpiexec.txt)

# One thread per process everywhere.
export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
case "$coretype" in
  "") ;;
  auto) unset OPENBLAS_CORETYPE OPENBLAS_L2_SIZE ;;
  *) export OPENBLAS_CORETYPE="$coretype" ;;
esac

data=build-bench/bench/solve-data
run_fact() { printf 'fact\t%s\t%s\n' "$1" "$2" >> "$data/run.tsv"; }
if [ "${SOLVE_BENCH_REPORT_ONLY:-0}" != 1 ]; then
  rm -rf "$data"
  mkdir -p "$data"
  run_fact load_before "$(cut -d' ' -f1-3 /proc/loadavg)"
  run_fact started "$(date -u '+%Y-%m-%d %H:%M UTC')"
  # The tree that was just built.
  run_fact commit "$(git rev-parse --short HEAD)$(git diff --quiet HEAD -- serial shared parallel bench 2>/dev/null || echo ' with uncommitted changes')"
  seconds_before=$SECONDS

  serial_command="build-bench/bench/solve_bench --orders $(comma $orders) --trials $trials --budget $budget"
  echo "== $serial_command"
  $serial_command --tsv "$data/serial.tsv"
  parallel_command="$mpiexec -n P -bind-to $bind build-bench/bench/parallel_solve_bench --orders $(comma $par_orders) --trials $trials --budget $budget --nbs $(comma $nbs)"
  for p in $procs; do
    echo
    echo "== ${parallel_command/ P / $p }"
    $mpiexec -n "$p" -bind-to "$bind" build-bench/bench/parallel_solve_bench --orders "$(comma $par_orders)" \
      --trials "$trials" --budget "$budget" --nbs "$(comma $nbs)" --tsv "$data/parallel.tsv"
  done
  run_fact load_after "$(cut -d' ' -f1-3 /proc/loadavg)"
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
# What the run was made with (in a report of an earlier run, that run's settings).
orders=$(fact orders)
par_orders=$(fact par_orders)
procs=$(fact procs)

# The table, from the data rows: times and ratios of medians, the speed-up of
# a parallel solve over the serial solve of its kind (stripegauss over
# singlegauss, pdgesv over dgesv) at the same order on the same kind of system.
# FORMAT=text prints aligned columns, FORMAT=md a Markdown table.
table() {
  awk -F'\t' -v format="$1" '
    $1 == "row" && $5 == 1 && ($2 == "singlegauss" || $2 == "dgesv") { serial[$2 "|" $3 "|" $4] = $10 }
    $1 == "row" || $1 == "skip" { line[++count] = $0 }
    function speedup(f,   base) {
      if (f[2] == "stripegauss") base = serial["singlegauss|" f[3] "|" f[4]]
      else if (f[2] == "pdgesv") base = serial["dgesv|" f[3] "|" f[4]]
      else return "-"
      return base == "" ? "-" : sprintf("%.2f", base / f[10])
    }
    function work(f) {
      if (f[16] < 0) return "-"
      return sprintf("%.1f KiB = %.2f Size", f[16] / 1024, f[16] / (8 * f[4]))
    }
    BEGIN {
      if (format == "md") {
        print "| Solver | System | N | P | Grid | NB | Trials | Best (s) | Median (s) | GFLOPS | Time / ref | Speed-up | Move (s) | Residual | Check | Work memory |"
        print "|---|---|--:|--:|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|---|--:|"
      } else {
        printf "%-11s %-6s %5s %3s %5s %4s %6s %9s %9s %7s %7s %7s %8s %9s %-6s %s\n", "Solver", "System", "N", "P", "Grid", "NB", "Trials", "Best(s)", "Median(s)", "GFLOPS", "xRef", "Speedup", "Move(s)", "Residual", "Check", "Work"
      }
    }
    END {
      for (i = 1; i <= count; i++) {
        n = split(line[i], f, "\t")
        if (f[1] == "skip") {
          if (format == "md") printf "| %s | %s | %s | %s | | | 0 | skipped: %s | | | | | | | | |\n", f[2], f[3], f[4], f[5], f[6]
          else printf "%-11s %-6s %5s %3s   skipped: %s\n", f[2], f[3], f[4], f[5], f[6]
          continue
        }
        ratio = (f[2] == "dgesv" || f[2] == "pdgesv") ? "ref" : sprintf("%.2f", f[12])
        if (format == "md") {
          printf "| %s | %s | %s | %s | %s | %s | %s | %.4f | %.4f | %.2f | %s | %s | %s | %.3g | %s | %s |\n", f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], ratio, speedup(f), f[13], f[14], f[15], work(f)
        } else {
          printf "%-11s %-6s %5s %3s %5s %4s %6s %9.4f %9.4f %7.2f %7s %7s %8s %9.3g %-6s %s\n", f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], ratio, speedup(f), f[13], f[14], f[15], work(f)
        }
      }
    }' "$data/all.tsv"
}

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

physical=$(lscpu -p=Core,Socket 2>/dev/null | grep -v '^#' | sort -u | wc -l)
echo
echo "== Solve benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Peak: cblas_dgemm ${peak_order}x${peak_order}, one thread, OpenBLAS core $(fact openblas_core): $peak GFLOPS"
table text
echo
echo "Targets (ratios of medians):"
targets "$physical"

[ "${SOLVE_BENCH_NO_WRITE:-0}" = 1 ] && exit 0

gnuplot -e "data='$data'; output='bench/solve.png'; peak=$peak; ymax=$max_gflops; maxprocs=$max_procs; serial_orders='$(echo $orders | tr ' ' '\n' | sort -n | tr '\n' ' ')'; orders='$par_orders'" \
  bench/plot_solve.gp

model=$(lscpu | sed -n 's/^Model name: *//p' | head -1)
family=$(lscpu | sed -n 's/^CPU family: *//p' | head -1)
cpu_model=$(lscpu | sed -n 's/^Model: *//p' | head -1)
memory=$(free -g | awk '/^Mem:/ { print $2 " GiB" }')
compiler=$(c++ --version | head -1)
flags=$(grep -E '^CMAKE_CXX_FLAGS_RELEASE:' build-bench/CMakeCache.txt | cut -d= -f2)
arch=$(grep -E '^GAUSS_TARGET_ARCH:' build-bench/CMakeCache.txt | cut -d= -f2)
version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo "?"; }

section=$(mktemp)
{
  echo "## Solve"
  echo
  echo "Run of $(fact started) ($(fact minutes) min), commit $(fact commit), by \`bash bench/solve_bench.sh\`."
  echo
  echo "Machine: $model (family $family, model $cpu_model), $cores cores ($physical physical), $memory;"
  echo "load average $(fact load_before | sed 's/ /, /g') before the run, $(fact load_after | sed 's/ /, /g') after (the machine is shared: other"
  echo "work running meanwhile shows in the times). Compiler: $compiler, \`$flags -march=$arch -ffp-contract=off\`."
  echo "OpenBLAS $(version libopenblas0-pthread) on one thread, core **$(fact openblas_core)**"
  echo "(OPENBLAS_CORETYPE=$(fact coretype_env)); LAPACKE $(version liblapacke);"
  echo "ScaLAPACK $(version libscalapack-mpich2.2) for MPICH; $(fact mpi_library), \`-bind-to $(fact bind)\`."
  echo
  echo "Peak: \`cblas_dgemm\` ${peak_order} × ${peak_order}, one thread: **$peak GFLOPS**."
  echo
  echo "Commands:"
  echo
  echo "    $(fact serial_command)"
  echo "    $(fact parallel_command)   # P = ${procs% }"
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

# Replace the section in bench/results.md, keeping every other one.
results=bench/results.md
[ -f "$results" ] || printf '# Benchmark results\n' > "$results"
awk -v section="$section" '
  function put() { while ((getline l < section) > 0) print l; close(section); printed = 1 }
  /^## / { skipping = 0 }
  /^## Solve$/ { skipping = 1; put(); print ""; next }
  skipping { next }
  { print }
  END { if (!printed) { print ""; put() } }' "$results" > "$results.new"
# No blank line piles up at the end.
awk 'NF { for (; pending > 0; pending--) print ""; print; next } { pending++ }' "$results.new" > "$results"
rm -f "$results.new" "$section"
echo
echo "Wrote $results and bench/solve.png"
