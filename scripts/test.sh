#!/usr/bin/env bash
# Sets up, builds and runs every test with MPICH; then again with
# AddressSanitizer and UndefinedBehaviorSanitizer (any report fails the run);
# then the MPI tests with Open MPI.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
bash scripts/build.sh -DBUILD_TESTING=ON
(cd build && ctest --output-on-failure -j "$(nproc)")

cmake -S . -B build-sanitize -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAUSS_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j "$(nproc)"
(
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  cd build-sanitize && ctest --output-on-failure -j "$(nproc)"
)

cmake -S . -B build-openmpi -DBUILD_TESTING=ON -DGAUSS_MPI=openmpi >/dev/null
cmake --build build-openmpi -j "$(nproc)"
(cd build-openmpi && ctest --output-on-failure -j "$(nproc)" -L mpi)
