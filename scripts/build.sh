#!/usr/bin/env bash
# Sets up the machine and builds everything in build/ (Release by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build "$@" >/dev/null
cmake --build build -j "$(nproc)"
