#!/usr/bin/env bash
# make bench: start-up, then BASIC programs against Lua 5.4 and yabasic and
# GUI programs against PyQt6 (bench/run.py), then the dispatch
# micro-benchmark, the effect filters when they are built and an animated
# effect against PyQt6.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runner=$1
python3 "$here/run.py" "$runner" "${BENCH_ROUNDS:-3}"
dispatch="$(dirname "$runner")/vm-dispatch-bench"
if [ -x "$dispatch" ]; then "$dispatch"; fi
effects="$(dirname "$runner")/effects-bench"
if [ -x "$effects" ]; then QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$effects"; fi
python3 "$here/effects_anim.py" "$runner"
