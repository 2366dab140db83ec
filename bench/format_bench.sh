#!/usr/bin/env bash
# Measures printing: FormatField and OutputMatrix beside printf, snprintf and
# std::to_chars (bench/FormatBench.cpp), and writes the "## Printing" section of
# bench/results.md.
#   bash bench/format_bench.sh [ORDER]      (2000)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
order=${1:-2000}

cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target format_bench >/dev/null

section=$(mktemp)
trap 'rm -f "$section"' EXIT
{
  echo "Machine: $(describe_machine); $(ldd --version | head -1). Compiler: $(describe_build build)."
  echo "Run on $(date -u +%Y-%m-%d) with \`bash bench/format_bench.sh\`, load average at the start"
  echo "$(load_average) (other work shares the machine); best of several trials each, the methods taking turns."
  echo
  echo "### One field, \`printf(\"%7.4f \")\` and its replacements"
  echo
  echo "\`build/bench/format_bench $order\`: the order-$order matrix as generated and printed (half of it the zeros above the"
  echo "diagonal), the generator's draws alone (lower triangle and right-hand side), and the matrix after forward"
  echo "elimination, as the parallel trace prints its stripes. Output to /dev/null; \`printf\` measured as \`fprintf\` to a"
  echo "stream on /dev/null, unbuffered by \`setvbuf(_IONBF)\` as stripegauss makes its standard output."
  echo
  ./build/bench/format_bench "$order"
} >"$section"
write_section Printing "$section"
cat "$section"
