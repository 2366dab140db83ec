# shellcheck shell=bash
# What the bench scripts share; each sources it from the top of the tree.

# The benchmarks' packages beyond the build's own: OpenBLAS, LAPACKE and
# ScaLAPACK for both MPIs as references, gnuplot for the plot; Open MPI,
# iproute2's namespaces, vde2 and libvdeplug for the hosts and delayed links
# of bench/network/network_bench.sh.
bench_packages=(libopenblas-dev liblapacke-dev libscalapack-mpich-dev libscalapack-openmpi-dev gnuplot-nox
  openmpi-bin libopenmpi-dev iproute2 vde2 libvdeplug-dev)

# Installs what the solve benchmarks need, builds TARGET... in build-bench/
# (Release, -DGAUSS_BENCH=ON) and sets mpiexec to the launcher it found.
build_solve_bench() {
  bash scripts/setup.sh "${bench_packages[@]}"
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DGAUSS_BENCH=ON >/dev/null
  cmake --build build-bench -j "$(nproc)" --target "$@" >/dev/null
  mpiexec=$(cat build-bench/bench/mpiexec.txt)
}

# The first COUNT of the cores this shell may use (taskset's list, not the
# machine's first cores), as a comma-separated list; all of them without COUNT.
first_cores() {
  awk '/^Cpus_allowed_list:/ { print $2 }' /proc/self/status | tr ',' '\n' |
    awk -F- '{ last = NF > 1 ? $2 : $1; for (c = $1; c <= last; c++) print c }' | head -n "${1:--0}" | paste -sd,
}

# The launcher's binding for P processes: MODE none leaves them unbound;
# core binds rank i to the i-th core this shell may use.
launch_binding() {
  local mode=$1 count=$2
  if [ "$mode" != core ]; then
    echo "-bind-to none"
    return
  fi
  echo "-bind-to user:$(first_cores "$count")"
}

# The one-machine reference: OpenBLAS's pthreads build, whose dgesv runs on
# several threads, with the kernel it picks and with the AVX-512 one forced
# where the cores have it (its own pick there has been the AVX2 one).
pthread_openblas=/usr/lib/x86_64-linux-gnu/openblas-pthread
avx512_kernel=
grep -qw avx512f /proc/cpuinfo && avx512_kernel=Cooperlake

# dgesv on the first COUNT cores with as many threads, at ORDER on SYSTEMS
# (test, dense or both), TRIALS trials each, with the OpenBLAS kernel KERNEL
# (empty: its own pick): solve_bench's data lines. Says on standard error
# which kernel ran, which may differ from the other builds'.
threaded_dgesv() {
  local count=$1 order=$2 systems=$3 trials=$4 kernel=$5 lines
  lines=$(env LD_LIBRARY_PATH="$pthread_openblas" OPENBLAS_NUM_THREADS="$count" ${kernel:+OPENBLAS_CORETYPE=$kernel} \
    taskset -c "$(first_cores "$count")" build-bench/bench/solve_bench --threads "$count" --orders "$order" \
    --systems "$systems" --trials "$trials" --update-order 0)
  awk -F'\t' -v c="$count" '$1 == "fact" && $2 == "openblas_core" { print "  (dgesv on " c " threads: OpenBLAS kernel " $3 ")" }' \
    <<<"$lines" >&2
  echo "$lines"
}

physical_cores() { lscpu -p=Core,Socket 2>/dev/null | grep -v '^#' | sort -u | wc -l; }

# The machine in one line: the processor, its cores and the memory.
describe_machine() {
  local model family cpu_model
  model=$(lscpu | sed -n 's/^Model name: *//p' | head -1)
  family=$(lscpu | sed -n 's/^CPU family: *//p' | head -1)
  cpu_model=$(lscpu | sed -n 's/^Model: *//p' | head -1)
  echo "$model (family $family, model $cpu_model), $(env -u OMP_NUM_THREADS nproc) cores ($(physical_cores) physical),"\
    "$(free -g | awk '/^Mem:/ { print $2 " GiB" }')"
}

# The compiler and the flags of the build in DIR.
describe_build() {
  local type flags arch kernel=""
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$1/CMakeCache.txt")
  flags=$(sed -n "s/^CMAKE_CXX_FLAGS_${type^^}:[A-Z]*=//p" "$1/CMakeCache.txt")
  arch=$(sed -n 's/^GAUSS_TARGET_ARCH:[A-Z]*=//p' "$1/CMakeCache.txt")
  [ "$arch" = x86-64 ] && kernel=", the tile kernel picked at start (AVX-512, AVX2 or x86-64)"
  echo "$(c++ --version | head -1), \`$flags -march=$arch -ffp-contract=off\`$kernel"
}

# What a plot names of its run: the date, the commit, the machine.
plot_stamp() {
  echo "$(date -u '+%Y-%m-%d'), commit $(git rev-parse --short HEAD), $(describe_machine | tr -d "'")"
}

load_average() { cut -d' ' -f1-3 /proc/loadavg; }

# The commit of the tree being measured, marked where its code differs from it
# (what the benches themselves write, results.md and the plots, aside).
commit_stamp() {
  echo "$(git rev-parse --short HEAD)$(git diff --quiet HEAD -- serial shared parallel bench ':!bench/results.md' \
    ':!bench/*.png' 2>/dev/null || echo ' with uncommitted changes')"
}

# Puts the text in FILE into bench/results.md as its section "## TITLE": in
# place of the one there (up to the next "## " heading), else at the end.
write_section() {
  local title=$1 text=$2 results=bench/results.md
  touch "$results"
  awk -v heading="## $title" -v text="$text" '
    function put() { print heading; print ""; while ((getline line < text) > 0) print line; close(text); done = 1 }
    /^## / { skipping = 0 }
    $0 == heading { skipping = 1; put(); print ""; next }
    skipping { next }
    { print }
    END { if (!done) { print ""; put() } }' "$results" |
    # No blank line piles up, before the first section or at the end.
    awk 'NF { for (; pending > 0 && printed; pending--) print ""; pending = 0; printed = 1; print; next } { pending++ }' \
      >"$results.new"
  mv "$results.new" "$results"
}
