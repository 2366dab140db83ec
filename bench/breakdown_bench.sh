#!/usr/bin/env bash
# How stripegauss scales with the process count and where its solve spends
# its time: for each order and process count the parts of the solve on every
# rank (parallel_solve_bench --breakdown 1), beside singlegauss's solve alone,
# the machine's own ceiling (P copies of singlegauss's solve at once: P x one
# solve's time / the slowest copy's time when the P run together) and
# ScaLAPACK's pdgesv on the same processes and OpenBLAS's dgesv on as many
# threads (the one-machine reference, bench/common.sh). Builds in build-bench/ as
# bench/solve_bench.sh does. The data of each order go to
# build-bench/bench/breakdown-data/ORDER-pPROCS.tsv (a run replaces the files
# of its own orders and process counts only, so these can be measured in
# separate runs; singlegauss alone is then the best of the runs); from all of
# them the script writes the "## Scaling" section of bench/results.md and
# the plot bench/scaling.png.
#
#   bash bench/breakdown_bench.sh
#
# Settings, from the environment:
#   BREAKDOWN_ORDERS        orders                                     (8000)
#   BREAKDOWN_PROCS         process counts                             (2 4 8 15)
#   BREAKDOWN_TRIALS        stripegauss and pdgesv trials per system (best kept),
#                           and rounds of the ceiling                   (3)
#   BREAKDOWN_PDGESV_PROCS  the process counts of BREAKDOWN_PROCS that also run
#                           pdgesv beside stripegauss (empty: none)     (4 8 15)
#   BREAKDOWN_NBS           pdgesv block sizes to try                   (64 128)
#   BREAKDOWN_CEILING       0: no rounds of singlegauss (its time alone and the ceiling
#                           then come from another run's data of the same order) (1)
#   BREAKDOWN_BIND          none, or core: rank i on the i-th core that taskset allows (none)
#   BREAKDOWN_LAUNCH        extra launcher arguments                    (none)
#   BREAKDOWN_BEFORE        build directory of another tree (-DGAUSS_BENCH=ON) whose
#                           stripegauss runs right after this one's, as "before"
#   BREAKDOWN_REPORT_ONLY   1: no runs, the section and the plot again from the data
#   BREAKDOWN_NO_WRITE      1: print only, leave bench/results.md and bench/scaling.png alone
set -euo pipefail
cd "$(dirname "$0")/.."

orders=${BREAKDOWN_ORDERS:-8000}
procs=${BREAKDOWN_PROCS:-2 4 8 15}
trials=${BREAKDOWN_TRIALS:-3}
pdgesv_procs=${BREAKDOWN_PDGESV_PROCS-4 8 15}
nbs=$(echo "${BREAKDOWN_NBS:-64 128}" | tr ' ' ',')
bind=${BREAKDOWN_BIND:-none}
launch=${BREAKDOWN_LAUNCH:-}
before=${BREAKDOWN_BEFORE:-}
ceiling=${BREAKDOWN_CEILING:-1}
data=build-bench/bench/breakdown-data

source bench/common.sh
source scripts/transport.sh
# MPICH with the transport that scripts/run.sh ships, unless the environment
# names its own.
transport=$(transport_environment mpich)
# shellcheck disable=SC2086,SC2163
[ -z "$transport" ] || export $transport
# One thread per process, and the kernel that OpenBLAS picks for this core.
export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
unset OPENBLAS_CORETYPE OPENBLAS_L2_SIZE
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The orders' data files, in order.
data_files() { find "$data" -maxdepth 1 -name '*.tsv' -printf '%f\n' | sort -n | sed "s|^|$data/|"; }

# Seconds of singlegauss's solve in each of Copies copies run at once; each
# copy holds two matrices, and copies that would not fit in the memory
# available are not started (nothing is printed then).
serial_solves() {
  local order=$1 system=$2 copies=$3 c
  local available
  available=$(awk '$1 == "MemAvailable:" { print $2 * 1024 }' /proc/meminfo)
  if awk -v n="$order" -v c="$copies" -v a="$available" 'BEGIN { exit !(c * 2 * 8 * n * n > 0.8 * a) }'; then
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

# Runs STEP's command ($2...) and adds the load average before and after it
# to the order's data.
with_load() {
  local step=$1 start load_before
  shift
  start=$(date -u '+%H:%M')
  load_before=$(load_average)
  "$@"
  printf 'load\t%s\t%s\t%s\t%s\t%s\n' "$step" "$start" "$load_before" "$(date -u '+%H:%M')" "$(load_average)" >>"$file"
}

# The ceiling rounds of one order: in each round singlegauss alone, then P
# copies at once for every P, the ceiling of the round P x alone / the
# slowest copy; the median of the rounds is kept with their range (one round
# disturbed by other work moves a median less than a best).
measure_ceilings() {
  local order=$1 system alone p slowest
  for system in test dense; do
    declare -A rounds=()
    best_alone=1e300
    for _ in $(seq "$trials"); do
      alone=$(serial_solves "$order" "$system" 1)
      best_alone=$(awk -v a="$alone" -v b="$best_alone" 'BEGIN { print (a < b) ? a : b }')
      for p in $procs; do
        slowest=$(serial_solves "$order" "$system" "$p" | sort -g | tail -1)
        if [ -z "$slowest" ]; then
          echo "singlegauss, $system system, order $order: $p copies do not fit in memory, no ceiling"
          continue
        fi
        rounds[$p]+="$(awk -v a="$alone" -v s="$slowest" -v p="$p" 'BEGIN { print p * a / s }') "
      done
    done
    printf 'alone\t%s\t%s\t%s\n' "$order" "$system" "$best_alone" >>"$file"
    echo "singlegauss, $system system, order $order: alone $best_alone s"
    for p in "${!rounds[@]}"; do
      # The median and the range of the rounds.
      echo "${rounds[$p]}" | tr ' ' '\n' | grep . | sort -g |
        awk -v o="$order" -v y="$system" -v p="$p" '{ v[NR] = $1 }
          END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                printf "ceiling\t%s\t%s\t%s\t%s\t%s\t%s\n", o, y, p, m, v[1], v[NR] }' >>"$file"
      echo "  ceiling on $p processes: rounds ${rounds[$p]}"
    done
  done
}

# The breakdown of stripegauss on P processes from build TREE, labelled LABEL.
break_down() {
  local order=$1 p=$2 tree=$3 label=$4
  # shellcheck disable=SC2086
  "$mpiexec" -n "$p" $(launch_binding "$bind" "$p") $launch "$tree/bench/parallel_solve_bench" --breakdown 1 --orders "$order" \
    --trials "$trials" >"$scratch/breakdown"
  { echo; echo "#### $label, $p processes"; cat "$scratch/breakdown"; } | tee -a "${file%.tsv}-breakdown.md"
  awk -v label="$label" -v OFS='\t' '$1 ~ /^(test|dense)$/ && $2 == "system," {
      split($0, f, "best of [0-9]+, "); split(f[2], t, " "); split($0, b, "bound ")
      print "stripe", label, $4 + 0, $1, $5, t[1], b[2] }' "$scratch/breakdown" >>"$file"
}

# dgesv on P threads, both systems, with the kernel OpenBLAS picks and with
# the AVX-512 one forced: lines "threaded KERNEL SYSTEM N P BEST" of the data.
beside_dgesv() {
  local order=$1 p=$2 kernel
  for kernel in "" $avx512_kernel; do
    threaded_dgesv "$p" "$order" both "$trials" "$kernel" |
      awk -F'\t' -v OFS='\t' '$1 == "fact" && $2 == "openblas_core" { core = $3 }
        $1 == "row" && $2 == "dgesv" { print "threaded", core, $3, $4, $5, $9 }' >>"$file"
  done
}

# pdgesv beside stripegauss on P processes, side by side in one run.
beside_pdgesv() {
  local order=$1 p=$2
  # shellcheck disable=SC2086
  "$mpiexec" -n "$p" $(launch_binding "$bind" "$p") $launch build-bench/bench/parallel_solve_bench --orders "$order" --trials "$trials" \
    --budget 1e9 --nbs "$nbs" | tee -a "$file" | awk -f bench/solve_table.awk
}

if [ "${BREAKDOWN_REPORT_ONLY:-0}" != 1 ]; then
  build_solve_bench solve_bench parallel_solve_bench
  mkdir -p "$data"
  for order in $orders; do
    file=$data/$order-p${procs// /-}.tsv
    : >"${file%.tsv}-breakdown.md"
    {
      printf 'fact\tstarted\t%s\n' "$(date -u '+%Y-%m-%d %H:%M UTC')"
      printf 'fact\tcommit\t%s\n' "$(commit_stamp)"
      printf 'fact\ttrials\t%s\n' "$trials"
      printf 'fact\tprocs\t%s\n' "$procs"
      printf 'fact\tpdgesv_procs\t%s\n' "$pdgesv_procs"
      printf 'fact\tnbs\t%s\n' "$nbs"
      printf 'fact\ttransport\t%s\n' "${transport% }"
    } >"$file"
    [ "$ceiling" = 0 ] || with_load "ceiling rounds, N $order, P ${procs// /,}" measure_ceilings "$order"
    for p in $procs; do
      with_load "breakdown, N $order, P $p" break_down "$order" "$p" build-bench stripegauss
      [ -z "$before" ] || with_load "breakdown before, N $order, P $p" break_down "$order" "$p" "$before" before
      if [[ " $pdgesv_procs " == *" $p "* ]]; then
        with_load "pdgesv beside stripegauss, N $order, P $p" beside_pdgesv "$order" "$p"
      fi
      with_load "dgesv on $p threads, N $order" beside_dgesv "$order" "$p"
    done
  done
fi

# From the per-rank tables of the breakdown runs: for each tree, order,
# system and process count, the compute (every part but the waits), the
# waits and the part of them blocked with nothing left to do (the parts
# named "... idle"), summed over the ranks, as lines "sums LABEL N SYSTEM P
# COMPUTE WAITS IDLE", IDLE "-" where the table has no such part. The parts
# are found by their names in each table's head, from the rank's update
# share to the sum.
rank_sums() {
  awk -F'|' -v OFS='\t' '
    /^#### / { label = substr($0, 6); sub(/, [0-9]+ processes$/, "", label) }
    /^(test|dense) system, order / { split($0, w, /[ ,]+/); key = label OFS w[4] OFS w[1] OFS w[5] }
    /^\| Rank \|/ {
      split("", kind); idle_parts = 0; last = NF - 2
      for (i = 4; i <= last; i++) { kind[i] = $i ~ /idle *$/ ? "idle" : $i ~ /wait *$/ ? "wait" : "compute"; idle_parts += kind[i] == "idle" }
    }
    /^\| [0-9]+ \|/ {
      compute[key] += 0; waits[key] += 0; idle[key] += 0; has_idle[key] = idle_parts > 0
      for (i = 4; i <= last; i++) {
        if (kind[i] == "compute") compute[key] += $i; else waits[key] += $i
        if (kind[i] == "idle") idle[key] += $i
      }
    }
    END { for (k in compute) print "sums", k, compute[k], waits[k], has_idle[k] ? idle[k] : "-" }' "$@"
}

# The summary of all orders measured: one row per system, order, process
# count and tree; the targets; the plot's data (DIR/scale_SYSTEM_ORDER.dat:
# P, speed-up, ceiling, stripes' bound, pdgesv's speed-up, and for the
# summary stripegauss's time, dgesv's on P threads and its kernel).
summarize() {
  awk -F'\t' -v plots="$1" '
    $1 == "alone" && (!(($3 "|" $2) in alone) || $4 < alone[$3 "|" $2]) { alone[$3 "|" $2] = $4 }
    $1 == "ceiling" && $5 > ceiling[$3 "|" $2 "|" $4] { ceiling[$3 "|" $2 "|" $4] = $5; spread[$3 "|" $2 "|" $4] = NF >= 7 ? sprintf(" (%.2f-%.2f)", $6, $7) : "" }
    $1 == "stripe" {
      k = $4 "|" $3 "|" $5; if (!(($2 "|" k) in stripe) || $6 < stripe[$2 "|" k]) stripe[$2 "|" k] = $6
      bound[k] = $7; keys[k] = 1; labels[$2] = 1
    }
    $1 == "row" && $2 == "pdgesv" { k = $3 "|" $4 "|" $5; pdgesv[k] = $9; grid[k] = $6 " NB " $7 }
    $1 == "row" && $2 == "stripegauss" { beside[$3 "|" $4 "|" $5] = $9 }
    $1 == "threaded" { k = $3 "|" $4 "|" $5; if (!(k in dgesv) || $6 < dgesv[k]) { dgesv[k] = $6; dkernel[k] = $2 } }
    $1 == "sums" { k = $2 "|" $4 "|" $3 "|" $5; compute[k] = $6; waits[k] = $7; idle[k] = $8 }
    # The ceiling at Order, else at the largest smaller order measured.
    function ceiling_of(sys, n, p,   m, best) {
      if ((sys "|" n "|" p) in ceiling) { ceiling_order = n; return ceiling[sys "|" n "|" p] }
      best = 0
      for (m in alone) {
        split(m, f, "|"); if (f[1] == sys && f[2] + 0 < n + 0 && f[2] + 0 > best && (sys "|" f[2] "|" p) in ceiling) best = f[2] + 0
      }
      ceiling_order = best
      return best ? ceiling[sys "|" best "|" p] : ""
    }
    function fastest(label, k,   t) {
      t = stripe[label "|" k]
      if (label == "stripegauss" && (k in beside) && beside[k] < t) t = beside[k]
      return t
    }
    END {
      print "| System | N | P | singlegauss alone (s) | stripegauss (s) | Speed-up | Ceiling | Speed-up / ceiling | Stripes\047 bound | Compute / singlegauss alone | Waits per column (us), idle of them | pdgesv best (s) | pdgesv grid, NB | stripegauss / pdgesv | dgesv on P threads (s), kernel | stripegauss / dgesv |"
      print "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|---|--:|--:|--:|"
      count = 0
      for (k in keys) order_of[++count] = k
      # Systems, then orders, then process counts.
      for (i = 2; i <= count; i++) for (j = i; j > 1; j--) {
        split(order_of[j - 1], a, "|"); split(order_of[j], b, "|")
        if (a[1] < b[1] || (a[1] == b[1] && (a[2] + 0 < b[2] + 0 || (a[2] == b[2] && a[3] + 0 <= b[3] + 0)))) break
        t = order_of[j]; order_of[j] = order_of[j - 1]; order_of[j - 1] = t
      }
      for (i = 1; i <= count; i++) {
        k = order_of[i]; split(k, f, "|"); sys = f[1]; n = f[2]; p = f[3]
        if (!((sys "|" n) in alone)) { printf "| %s | %d | %d | singlegauss alone not measured |\n", sys, n, p; continue }
        for (label in labels) {
          if (!((label "|" k) in stripe)) continue
          t = fastest(label, k); s = alone[sys "|" n] / t
          c = ceiling_of(sys, n, p)
          ctext = c == "" ? "-" : sprintf("%.2f", c) spread[sys "|" ceiling_order "|" p] (c > p + 0 ? ", above P: disturbed" : "") (ceiling_order != n ? " (at N " ceiling_order ")" : "")
          rtext = c == "" ? "-" : sprintf("%.2f", s / c)
          ptext = (label == "stripegauss" && k in pdgesv) ? sprintf("%.3f", pdgesv[k]) : "-"
          gtext = (label == "stripegauss" && k in pdgesv) ? grid[k] : "-"
          qtext = (label == "stripegauss" && k in pdgesv && k in beside) ? sprintf("%.2f", beside[k] / pdgesv[k]) : "-"
          dtext = (label == "stripegauss" && k in dgesv) ? sprintf("%.3f, %s", dgesv[k], dkernel[k]) : "-"
          rdtext = (label == "stripegauss" && k in dgesv) ? sprintf("%.2f", t / dgesv[k]) : "-"
          ktext = (label "|" k) in compute ? sprintf("%.2f", compute[label "|" k] / alone[sys "|" n]) : "-"
          wtext = (label "|" k) in waits ? sprintf("%.1f", 1e6 * waits[label "|" k] / (p * n)) : "-"
          if ((label "|" k) in waits) wtext = wtext (idle[label "|" k] == "-" ? ", -" : sprintf(", %.1f", 1e6 * idle[label "|" k] / (p * n)))
          printf "| %s%s | %d | %d | %.3f | %.3f | %.2f | %s | %s | %.2f | %s | %s | %s | %s | %s | %s | %s |\n", sys,
            label == "stripegauss" ? "" : " (" label ")", n, p, alone[sys "|" n], t, s, ctext, rtext, bound[k], ktext, wtext,
            ptext, gtext, qtext, dtext, rdtext
          if (label == "stripegauss" && plots != "") {
            out = plots "/scale_" sys "_" n ".dat"
            printf "%d %.4f %s %.4f %s %.4f %s %s\n", p, s, c == "" ? "NaN" : c, bound[k],
              (k in pdgesv) ? sprintf("%.4f", alone[sys "|" n] / pdgesv[k]) : "NaN", t,
              (k in dgesv) ? sprintf("%.4f", dgesv[k]) : "NaN", (k in dgesv) ? dkernel[k] : "-" > out
          }
        }
      }
      print ""
      print "Targets:"
      print ""
      for (i = 1; i <= count; i++) {
        k = order_of[i]; split(k, f, "|"); sys = f[1]; n = f[2]; p = f[3]
        if (!(("stripegauss|" k) in stripe) || !((sys "|" n) in alone)) continue
        s = alone[sys "|" n] / fastest("stripegauss", k); c = ceiling_of(sys, n, p)
        at = c == "" ? "" : (ceiling_order != n ? ", ceiling at N " ceiling_order : "")
        if (sys == "dense" && ((n == 8000 && p <= 8) || (n == 16000 && (p == 8 || p == 15)))) {
          share = n == 8000 ? 0.75 : 0.7
          verdict(sprintf("dense system, N %d, P %d: speed-up %.2f >= %.2f x ceiling %s%s", n, p, s, share, c == "" ? "-" : sprintf("%.2f", c), at), s, c == "" ? "" : share * c)
        }
        if (sys == "test") {
          limit = c == "" || bound[k] < c ? bound[k] : c
          verdict(sprintf("test system, N %d, P %d: speed-up %.2f >= 0.85 x min(stripes\047 bound %.2f, ceiling %s%s)", n, p, s, bound[k], c == "" ? "-" : sprintf("%.2f", c), at), s, 0.85 * limit)
        }
        if (p <= 8 && ("stripegauss|" k) in compute) {
          r = compute["stripegauss|" k] / alone[sys "|" n]
          at_most(sprintf("%s system, N %d, P %d: compute summed over the ranks / singlegauss alone %.2f <= 1.15", sys, n, p, r), r, 1.15)
        }
        if (n == 16000 && (p == 8 || p == 15) && k in dgesv) {
          r = fastest("stripegauss", k) / dgesv[k]
          at_most(sprintf("%s system, N %d, P %d: stripegauss / dgesv on as many threads %.2f <= 1.3", sys, n, p, r), r, 1.3)
        }
        if ((p == 4 || p == 8 || (n >= 16000 && p == 15)) && (k in pdgesv) && (k in beside)) {
          r = beside[k] / pdgesv[k]; limit = n >= 16000 ? 1 : 1.1
          at_most(sprintf("%s system, N %d, P %d: stripegauss / pdgesv %.2f <= %s", sys, n, p, r, limit), r, limit)
        }
      }
    }
    # Met when Value >= Needed; a miss says by how much.
    function verdict(what, value, needed) {
      if (needed == "") { printf "- %s: no ceiling measured\n", what; return }
      if (value >= needed) printf "- %s: met\n", what
      else printf "- %s: not met, %.1f%% short (%.3f against %.3f)\n", what, 100 * (1 - value / needed), value, needed
    }
    # Met when Value <= Limit; a miss says by how much.
    function at_most(what, value, limit) {
      if (value <= limit) printf "- %s: met\n", what
      else printf "- %s: not met, %.1f%% over\n", what, 100 * (value / limit - 1)
    }' "${files[@]}" <(rank_sums "${files[@]/%.tsv/-breakdown.md}")
}

mapfile -t files < <(data_files)
plots=$data/plots
rm -rf "$plots"
mkdir -p "$plots"
summary=$(summarize "$plots")
echo
echo "$summary"
[ "${BREAKDOWN_NO_WRITE:-0}" = 1 ] && exit 0

all_orders=$(awk -F'\t' '$1 == "alone" { print $2 }' "${files[@]}" | sort -nu | tr '\n' ' ')
max_procs=$(awk -F'\t' '$1 == "stripe" { print $5 }' "${files[@]}" | sort -n | tail -1)
gnuplot -e "data='$plots'; output='bench/scaling.png'; scaling=1; maxprocs=$max_procs; orders='${all_orders% }'; stamp='$(plot_stamp)'" \
  bench/plot_solve.gp

section=$(mktemp)
{
  echo "Runs by \`bash bench/breakdown_bench.sh\` (MPICH with \`$(awk -F'\t' '$1 == "fact" && $2 == "transport" { v = $3 } END { print v }' "${files[@]}")\`,"\
    "binding $bind,${launch:+ launcher arguments \`$launch\`,} OPENBLAS_NUM_THREADS=1):"
  echo
  for f in "${files[@]}"; do
    fact() { awk -F'\t' -v k="$1" '$1 == "fact" && $2 == k { v = $3 } END { print v }' "$f"; }
    echo "    BREAKDOWN_ORDERS=$(basename "$f" | cut -d- -f1) BREAKDOWN_PROCS=\"$(fact procs)\" BREAKDOWN_PDGESV_PROCS=\"$(fact pdgesv_procs)\" BREAKDOWN_TRIALS=$(fact trials) BREAKDOWN_NBS=\"$(fact nbs | tr ',' ' ')\" bash bench/breakdown_bench.sh   # $(fact started), commit $(fact commit)"
  done
  echo
  echo "Machine: $(describe_machine); $(describe_build build-bench); pdgesv on OpenBLAS's own kernel,"\
    "core $(awk -F'\t' '$1 == "fact" && $2 == "openblas_core_pdgesv" { v = $3 } END { print v }' "${files[@]}")."
  echo
  echo "Each step with the load average (1, 5, 15 minutes) before and after it (the machine is shared):"
  echo
  echo "| Step | Start (UTC) | Load before | End | Load after |"
  echo "|---|---|---|---|---|"
  awk -F'\t' '$1 == "load" { printf "| %s | %s | %s | %s | %s |\n", $2, $3, $4, $5, $6 }' "${files[@]}"
  echo
  echo "singlegauss alone: best of the ceiling rounds. stripegauss: the best of its trials, in the"
  echo "breakdown runs and beside pdgesv. The ceiling: P copies of singlegauss's solve at once, P × the"
  echo "time alone / the slowest copy's time in each round, the median of the rounds with their range; one"
  echo "above P is disturbed by other work and marked so; where P copies do not fit in memory"
  echo "(two matrices each, within 80% of the memory available) the ceiling of the same P at the"
  echo "largest smaller order measured stands in, marked \"at N\". The stripes' bound: the total update"
  echo "work over the largest rank's (the updates' entries counted from the solve's pivot order)."
  echo "Compute: every part of the per-rank tables but the waits, summed over the ranks. Waits per"
  echo "column: the parts in the collectives, summed over the ranks, per rank and column; idle of"
  echo "them: the time blocked in the elimination's collectives once the spread update was done."
  echo "pdgesv: its best trial on the best grid (every Pr x Pc = P) and block size of those tried, tuned on"
  echo "each system; stripegauss / pdgesv: the best trials of the two in the same run, side by side."
  echo "dgesv on P threads: OpenBLAS's pthreads build on the first P cores, the best trial of the kernel it"
  echo "picks and of the AVX-512 one forced (where the cores have it), the faster named; stripegauss / dgesv"
  echo "takes stripegauss's best."
  echo
  echo "$summary"
  echo
  echo "![Speed-up and efficiency against processes](scaling.png)"
  echo
  echo "### Per rank"
  echo
  echo "Seconds on each rank from the end of the scatter to the end of back substitution, in the"
  echo "trial fastest on the root. Pivot search: the local search for the candidate; reduce wait and"
  echo "index and row wait: testing the collectives between tiles of the spread update; reduce idle"
  echo "and row idle: blocked in them once that update was done; row completion: the owner's"
  echo "completion and copy of the pivot row; panel update: taking the pivot row in; block end: the"
  echo "end-of-block updates, those done between tests included; back subst and result wait: back"
  echo "substitution's arithmetic and its broadcasts."
  for f in "${files[@]}"; do cat "${f%.tsv}-breakdown.md"; done
} >"$section"
write_section Scaling "$section"
rm -f "$section"
echo
echo "Wrote bench/results.md and bench/scaling.png"
