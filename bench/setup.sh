#!/usr/bin/env bash
# Installs with apt-get what the benchmarks need beyond the build's packages:
# OpenBLAS, LAPACKE, ScaLAPACK for MPICH and for Open MPI, gnuplot for the
# plot, vde2 and libvdeplug for the delayed links of bench/network_bench.sh. ScaLAPACK's
# packages pull in Open MPI, whose alternatives may take over the bare mpiexec
# and mpicc; the project uses MPICH, so they are set back afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
packages=(libopenblas-dev liblapacke-dev libscalapack-mpich-dev libscalapack-openmpi-dev gnuplot-nox vde2 libvdeplug-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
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
