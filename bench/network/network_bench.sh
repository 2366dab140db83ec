#!/usr/bin/env bash
# stripegauss past one machine: N hosts made on this machine (network
# namespaces), each with a VDE switch whose tap is the host's network, joined
# to a hub switch through a link that delays every frame by the same time in
# each direction (bench/network/LinkDelay.cpp). On them, with Open MPI's TCP
# transport as the several-hosts test runs it, at each delay: the solve's
# collectives at a few sizes (collective_bench ... each) and stripegauss's
# breakdown (parallel_solve_bench --breakdown 1); singlegauss alone beside
# them. Then
# the cost model of bench/network/network_model.awk fitted to those runs. Prints
# Markdown; needs root; builds in build-bench-openmpi/; the raw output goes to
# build-bench-openmpi/bench/network-data/. Everything made (namespaces,
# switches, links) goes when the script ends, however it ends.
#
#   bash bench/network/network_bench.sh
#
# Settings, from the environment:
#   NETWORK_BENCH_HOSTS    host counts                                   (2 4)
#   NETWORK_BENCH_SLOTS    processes per host                            (2)
#   NETWORK_BENCH_DELAYS   delay of each host's link, ms, each way; a
#                          message between two hosts crosses two links   (0 0.05 0.2)
#   NETWORK_BENCH_ORDERS   orders of the solves                          (2000 4000)
#   NETWORK_BENCH_TRIALS   stripegauss trials per system (best kept)     (2)
#   NETWORK_BENCH_CALLS    calls per timing of one collective            (300)
#   NETWORK_BENCH_SERIAL_SECONDS  singlegauss's seconds at the largest order, dense system, on a
#                          quiet machine, for the cluster model (default: this run's, as loaded)
#   NETWORK_BENCH_REPORT_ONLY  1: no runs, the report again from the data of the last run
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/common.sh

host_counts=${NETWORK_BENCH_HOSTS:-2 4}
slots=${NETWORK_BENCH_SLOTS:-2}
delays=${NETWORK_BENCH_DELAYS:-0 0.05 0.2}
orders=${NETWORK_BENCH_ORDERS:-2000 4000}
trials=${NETWORK_BENCH_TRIALS:-2}
calls=${NETWORK_BENCH_CALLS:-300}
build=build-bench-openmpi
data=$build/bench/network-data
largest_order=$(echo $orders | tr ' ' '\n' | sort -n | tail -1)

if [ "${NETWORK_BENCH_REPORT_ONLY:-0}" != 1 ]; then
  [ "$(id -u)" -eq 0 ] || { echo "network_bench.sh: network namespaces need root" >&2; exit 1; }
  bash scripts/setup.sh "${bench_packages[@]}"
  cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DGAUSS_BENCH=ON -DGAUSS_MPI=openmpi >/dev/null
  cmake --build $build -j "$(nproc)" --target solve_bench parallel_solve_bench collective_bench link_delay >/dev/null
  export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1

  work=$(mktemp -d /tmp/gauss-network-XXXXXX)
  prefix=gnet$$
  namespaces=()
  # The links' pids; the switches write theirs to files in $work.
  link_pids=()
  # Whatever runs in the hosts, the links, the switches and the hosts
  # themselves; quiet about what is already gone.
  remove_hosts() {
    local pid_file name pid
    for pid in "${link_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    link_pids=()
    for name in "${namespaces[@]}"; do
      for pid in $(ip netns pids "$name" 2>/dev/null); do kill -9 "$pid" 2>/dev/null || true; done
      ip netns delete "$name" 2>/dev/null || true
    done
    namespaces=()
    for pid_file in "$work"/*.pid; do
      if [ -e "$pid_file" ]; then kill "$(cat "$pid_file")" 2>/dev/null || true; fi
    done
    rm -rf "${work:?}"/*
  }
  tear_down() {
    remove_hosts
    rm -rf "$work"
  }
  trap tear_down EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM

  address() { echo "10.79.0.$(($1 + 1))"; }

  # Hosts 0 .. Count-1 with their switches and the hub; the links come with
  # each delay.
  make_hosts() {
    local count=$1 i name
    vde_switch -s "$work/hub" -d -p "$work/hub.pid"
    : >"$work/hosts"
    printf '#!/bin/sh\n# Called as rsh is: the host, then the command line.\nhost=$1\nshift\ncase $host in\n' \
      >"$work/enter-host"
    for i in $(seq 0 $((count - 1))); do
      name=$prefix$i
      ip netns add "$name"
      namespaces+=("$name")
      ip netns exec "$name" vde_switch -s "$work/switch$i" -t tap0 -d -p "$work/switch$i.pid"
      ip -n "$name" addr add "$(address "$i")/24" dev tap0
      ip -n "$name" link set tap0 up
      ip -n "$name" link set lo up
      # Inside the host: a host name of its own (Open MPI tells hosts apart
      # by it) and a TMPDIR of its own (its daemons keep files there under
      # the same names on every host).
      mkdir -p "$work/tmp-$i"
      printf '#!/bin/sh\nhostname %s\nexport TMPDIR=%s\nexec "$@"\n' "$name" "$work/tmp-$i" >"$work/in-host$i"
      chmod 755 "$work/in-host$i"
      echo "$(address "$i") slots=$slots" >>"$work/hosts"
      echo "  $(address "$i")) exec ip netns exec $name unshare --uts $work/in-host$i sh -c \"\$*\" ;;" \
        >>"$work/enter-host"
    done
    printf 'esac\necho "no host $host" >&2\nexit 1\n' >>"$work/enter-host"
    chmod 755 "$work/enter-host"
  }

  set_links() {
    local count=$1 delay_ms=$2 i pid
    for pid in "${link_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    link_pids=()
    for i in $(seq 0 $((count - 1))); do
      $build/bench/network/link_delay "$work/switch$i" "$work/hub" "$(awk -v d="$delay_ms" 'BEGIN { print d * 1000 }')" &
      link_pids+=($!)
    done
  }

  # Open MPI across the hosts, started on host 0: its own TCP transport on
  # tap0, the daemons' view of the hardware not shared through files at
  # fixed addresses, no binding (each host's daemon would bind its ranks to
  # the same cores of this one machine), idle ranks yielding the core.
  # Output to file $2, then shown.
  run_on_hosts() {
    local count=$1 out=$2
    shift 2
    ip netns exec "${prefix}0" unshare --uts "$work/in-host0" mpiexec.openmpi --allow-run-as-root -q \
      --hostfile "$work/hosts" --mca plm_rsh_agent "$work/enter-host" \
      --mca pml ob1 --mca btl tcp,self --mca btl_tcp_if_include tap0 --mca oob_tcp_if_include tap0 \
      --mca rtc_hwloc_vmhole none --mca mpi_yield_when_idle 1 --bind-to none \
      -x OPENBLAS_NUM_THREADS=1 -n $((count * slots)) "$@" >"$out" &
    # In the background, so that a signal reaches the trap at once.
    wait $!
    cat "$out"
  }

  rm -rf "$data"
  mkdir -p "$data"
  {
    echo "started $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "commit $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- serial shared parallel bench 2>/dev/null || echo ' with uncommitted changes')"
    echo "load_before $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "settings hosts=($host_counts) slots=$slots delays=($delays) orders=($orders) trials=$trials calls=$calls"
  } >"$data/run.txt"

  echo "== singlegauss alone"
  $build/bench/solve_bench --serial-only 1 --orders "$(echo $orders | tr ' ' ,)" --trials "$trials" >"$data/serial.txt" &
  wait $!
  cat "$data/serial.txt"
  for count in $host_counts; do
    make_hosts "$count"
    for delay in $delays; do
      set_links "$count" "$delay"
      tag="hosts$count-delay$delay"
      echo
      echo "== $count hosts x $slots processes, links delayed $delay ms each way"
      run_on_hosts "$count" "$data/$tag-each.txt" $build/bench/collective_bench "$largest_order" "$calls" 2 each
      run_on_hosts "$count" "$data/$tag-breakdown.txt" $build/bench/parallel_solve_bench --breakdown 1 \
        --orders "$(echo $orders | tr ' ' ,)" --trials "$trials"
    done
    remove_hosts
  done
  echo "load_after $(cut -d' ' -f1-3 /proc/loadavg)" >>"$data/run.txt"
  echo "finished $(date -u '+%Y-%m-%d %H:%M UTC')" >>"$data/run.txt"
fi

echo
cat "$data/run.txt"
awk -v quiet_serial="${NETWORK_BENCH_SERIAL_SECONDS:-}" -f bench/network/network_model.awk "$data"/serial.txt "$data"/hosts*-each.txt "$data"/hosts*-breakdown.txt
