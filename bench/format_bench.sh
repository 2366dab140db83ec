#!/usr/bin/env bash
# Measures printing: FormatField beside printf, snprintf and std::to_chars
# (bench/FormatBench), and whole runs of singlegauss with output to /dev/null,
# built from this tree and from the last commit that formatted each field
# with snprintf. Writes the "## Printing" section of bench/results.md.
#   bench/format_bench.sh [BEFORE_COMMIT]
set -euo pipefail
cd "$(dirname "$0")/.."
before_commit=${1:-393de01}
trials=3

cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target singlegauss FormatBench >/dev/null

before_dir=$(mktemp -d)
trap 'rm -rf "$before_dir"' EXIT
git archive "$before_commit" | tar -x -C "$before_dir"
cmake -S "$before_dir" -B "$before_dir/build" >/dev/null
cmake --build "$before_dir/build" -j "$(nproc)" --target singlegauss >/dev/null

# Wall seconds of one run of order $2 with output to /dev/null; the key wait
# ends at the end of input. A singular system (exit status 2) skips the
# solution line and is marked.
run_once() {
  local start end status=0
  start=$(date +%s.%N)
  printf '%s\n' "$2" | "$1" >/dev/null 2>&1 || status=$?
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" -v st="$status" 'BEGIN { printf "%.3f %s\n", e - s, st }'
}

min() { awk -v x="$1" -v y="$2" 'BEGIN { print (x < y ? x : y) }'; }

section=$(mktemp)
{
  echo "## Printing"
  echo
  echo "Machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p' | head -1); $(g++ --version | head -1); $(ldd --version | head -1)."
  echo "Run on $(date -u +%Y-%m-%d) with \`bash bench/format_bench.sh\` (Release, -march=native), load average at the start"
  echo "$(cut -d' ' -f1-3 /proc/loadavg) (other work shares the machine); best of several trials each, the methods taking turns."
  echo
  echo "### One field, \`printf(\"%7.4f \")\` and its replacements"
  echo
  echo "\`build/bench/FormatBench 2000\`: the order-2000 matrix as generated and printed (half of it the zeros above the"
  echo "diagonal), the generator's draws alone (lower triangle and right-hand side), and the matrix after forward"
  echo "elimination, as the parallel trace prints its stripes. Output to /dev/null; \`printf\` measured as \`fprintf\` to a"
  echo "stream on /dev/null, unbuffered by \`setvbuf(_IONBF)\` as stripegauss makes its standard output."
  echo
  ./build/bench/FormatBench 2000
  echo
  echo "### Whole run of singlegauss, output to /dev/null"
  echo
  echo "Before: commit $before_commit (each field by \`snprintf\`, gathered in 64 KiB and written by \`fwrite\`). After: this tree."
  echo "Wall time of the whole run (generation, printing of the system, solve, printing of the solution), best of $trials,"
  echo "the two builds taking turns. Status 2 marks a singular system, whose solution is not printed."
  echo
  echo "| Order | Fields printed | Before (s) | After (s) | Saved (s) | Before / after |"
  echo "|---:|---:|---:|---:|---:|---:|"
  for order in 2000 4000; do
    best_before=1e9 best_after=1e9 notes=""
    for ((t = 0; t < trials; t++)); do
      read -r seconds status < <(run_once "$before_dir/build/serial/singlegauss" "$order")
      best_before=$(min "$seconds" "$best_before")
      [ "$status" = 0 ] || notes="$notes before:status $status"
      read -r seconds status < <(run_once ./build/serial/singlegauss "$order")
      best_after=$(min "$seconds" "$best_after")
      [ "$status" = 0 ] || notes="$notes after:status $status"
    done
    fields=$((order * order + 2 * order))
    awk -v o="$order" -v f="$fields" -v b="$best_before" -v a="$best_after" -v n="${notes:+ ($notes)}" \
      'BEGIN { printf "| %d | %d | %.3f | %.3f | %.3f | %.2f |%s\n", o, f, b, a, b - a, b / a, n }'
  done
  echo
  echo "The whole run is mostly the serial solve, whose spread from run to run on a shared machine can exceed what"
  echo "the printing saves; the printing alone is what the first table measures (ns per field times the fields printed)."
} >"$section"

# Replace the section in bench/results.md (up to the next "## " heading), or append it.
results=bench/results.md
touch "$results"
awk -v section="$section" '
  /^## / { if (skipping) skipping = 0 }
  /^## Printing$/ { while ((getline line < section) > 0) print line; print ""; skipping = 1; done = 1; next }
  !skipping { print }
  END { if (!done) { if (NR > 0) print ""; while ((getline line < section) > 0) print line } }
' "$results" >"$results.new"
mv "$results.new" "$results"
rm -f "$section"
cat "$results"
