#!/usr/bin/env bash
# Installs with apt-get what building and running the programs need, with
# --tests what the tests need besides, and the packages named as arguments
# (the benchmarks name theirs, bench/common.sh), that the machine lacks; does
# nothing (quickly) when everything is there.
#   bash scripts/setup.sh [--tests] [PACKAGE...]
set -euo pipefail

# MPICH is the default MPI.
packages=(cmake make g++ mpich libmpich-dev)
# GoogleTest runs the tests; Open MPI is the second MPI they run on;
# iproute2 makes the network namespaces of the several-hosts test; dpkg-dev
# finds the Debian packages' dependencies and lintian checks them; man-db
# checks the manual pages; qemu-user runs the programs on processors without
# this one's instructions, and on aarch64 with Debian's cross compiler, which
# builds singlegauss for it; Slurm's daemons, its commands and munge make the
# cluster of the Slurm test (which starts them itself).
test_packages=(libgtest-dev openmpi-bin libopenmpi-dev iproute2 dpkg-dev lintian man-db qemu-user
               slurmctld slurmd slurm-client munge)
[ "$(dpkg --print-architecture)" = arm64 ] || test_packages+=(g++-aarch64-linux-gnu)
if [ "${1:-}" = --tests ]; then
  shift
  packages+=("${test_packages[@]}")
fi
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# A package that brings another MPI along (ScaLAPACK's bring Open MPI) may
# take over the alternatives of the bare mpirun and mpicc; the project names
# its launchers itself, and whatever else uses the bare names keeps what it had.
mpirun_before=$(readlink /etc/alternatives/mpirun 2>/dev/null || true)
mpi_before=$(readlink /etc/alternatives/mpi 2>/dev/null || true)
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
if [ -n "$mpirun_before" ] && [ "$(readlink /etc/alternatives/mpirun)" != "$mpirun_before" ]; then
  $sudo update-alternatives --set mpirun "$mpirun_before"
fi
if [ -n "$mpi_before" ] && [ "$(readlink /etc/alternatives/mpi)" != "$mpi_before" ]; then
  $sudo update-alternatives --set mpi "$mpi_before"
fi
# The daemons of Slurm and munge start, and are enabled for boot, as their
# packages install; the Slurm test starts private ones of its own. Those that
# this run installed are stopped and disabled again (a machine that had them
# before keeps its own).
for service in munge slurmctld slurmd; do
  [[ " ${missing[*]} " == *" $service "* ]] || continue
  if [ -d /run/systemd/system ]; then
    $sudo systemctl disable --now --quiet "$service.service"
  else
    $sudo update-rc.d "$service" disable >/dev/null
    $sudo invoke-rc.d "$service" stop
  fi
done
