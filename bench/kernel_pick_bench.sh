#!/usr/bin/env bash
# The build for every x86-64 machine, which picks its tile kernel as it
# starts, beside the build for this machine alone (-march=native): singlegauss's
# solve time in turns, the median of each and their ratio, in one run.
#
#   bash bench/kernel_pick_bench.sh                 # prefix it with taskset -c CORE to pin it
#
# Settings, from the environment:
#   KERNEL_BENCH_ORDER   order of the system   (3000)
#   KERNEL_BENCH_TRIALS  solves of each build  (5)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
order=${KERNEL_BENCH_ORDER:-3000}
trials=${KERNEL_BENCH_TRIALS:-5}

bash scripts/setup.sh
cmake -S . -B build-bench-picked -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench-picked -j "$(nproc)" --target singlegauss tile_kernel_name >/dev/null
cmake -S . -B build-bench-native -DCMAKE_BUILD_TYPE=Release -DGAUSS_TARGET_ARCH=native >/dev/null
cmake --build build-bench-native -j "$(nproc)" --target singlegauss >/dev/null

# The solve's time in seconds (singlegauss prints microseconds).
solve_seconds() { echo "$order" | "build-bench-$1/serial/singlegauss" | awk '/^ Time:/ { print $2 / 1e6 }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load average before: $(load_average)"
: > build-bench-picked/times.txt
: > build-bench-native/times.txt
for ((trial = 0; trial < trials; trial++)); do
  for build in picked native; do solve_seconds $build >> "build-bench-$build/times.txt"; done
done
picked=$(median < build-bench-picked/times.txt)
native=$(median < build-bench-native/times.txt)
echo "load average after: $(load_average)"
echo "singlegauss at order $order, median of $trials solves each, in turns:"
echo "  the kernel picked at start ($(build-bench-picked/tests/tile_kernel_name)), the rest for x86-64: $picked s"
echo "  everything for -march=native: $native s"
awk -v a="$picked" -v b="$native" 'BEGIN { printf "  picked / native: %.3f\n", a / b }'
