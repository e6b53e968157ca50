#!/usr/bin/env bash
# Benchmarks. $1 is the headless runner (basic-run); the other benchmark
# programs sit beside it.
set -euo pipefail
bin_dir="$(dirname "${1:-build/release/bin/basic-run}")"

"$bin_dir/vm-dispatch-bench"
