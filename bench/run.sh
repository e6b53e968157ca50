#!/usr/bin/env bash
# make bench: start-up, then BASIC programs against Lua 5.4 and yabasic and
# GUI programs against PyQt6 (bench/run.py), one large download beside curl
# (net/download.py), then the dispatch micro-benchmark, the effect filters
# beside ImageMagick, paints of effect stacks (offscreen, and on Xvfb where
# xvfb-run is) and an animated effect against PyQt6. BENCH_ROUNDS sets the
# rounds (3). With BENCH_SMOKE=1
# (the bench/smoke test of `make test`) every section runs once on tiny
# work, nothing judged, and any fault fails it.
#   run.sh <basic-run>   (vm-dispatch-bench, effects-bench and effects-paint-bench beside it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runner=$1
bin=$(dirname "$runner")
export BENCH_ROUNDS=${BENCH_ROUNDS:-3}
python3 "$here/run.py" "$runner"
echo
PYTHONPATH="$here" python3 "$here/net/download.py" "$runner"
echo
"$bin/vm-dispatch-bench"
echo
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/effects-bench"
QT_QPA_PLATFORM=offscreen "$bin/effects-paint-bench"
if command -v xvfb-run >/dev/null; then
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" "$bin/effects-paint-bench"
fi
python3 "$here/effects_anim.py" "$runner"
