#!/usr/bin/env bash
# Installs with apt-get whatever the build and the tests need, and the packages
# named as arguments (the benchmarks name theirs, bench/common.sh), that the
# machine lacks; does nothing (quickly) when everything is there.
set -euo pipefail

# MPICH is the default MPI; Open MPI is the second one the tests run on;
# iproute2 makes the network namespaces of the several-hosts test; dpkg-dev
# finds the Debian package's dependencies; Slurm's daemons, its commands and munge
# make the cluster of the Slurm test (which starts them itself).
packages=(cmake make g++ libgtest-dev mpich libmpich-dev openmpi-bin libopenmpi-dev iproute2 dpkg-dev
          slurmctld slurmd slurm-client munge "$@")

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
