#!/usr/bin/env python3
"""The bench's whole-process timer sees a child's exit within a few
milliseconds, and kills a child at the time-out. Each child sleeps until a
set moment, 90, 140 or 240 ms after the start (a polling wait would see it
at its next step, 114, 164 or 264 ms), and writes the moment it exits: a
busy machine may make the child late, but only the timer's lag after that
moment is judged, the best of a few runs, since a busy machine only adds.

Usage: bench_timer.py <bench folder>"""
import sys
import tempfile
import time

sys.path.insert(0, sys.argv[1])
from benchlib import run_timed  # noqa: E402

CHILD = ("import os, sys, time; time.sleep(max(0, float(sys.argv[1]) - time.monotonic())); "
         "print(time.monotonic(), flush=True); os._exit(0)")


def lag(seconds):
    """How long after the child's exit the timer saw it, in seconds."""
    with tempfile.TemporaryFile() as out:
        start = time.monotonic()
        whole, rc = run_timed([sys.executable, "-c", CHILD, str(start + seconds)], out)
        out.seek(0)
        if rc != 0:
            sys.exit(f"a child of {seconds * 1000:.0f} ms exited with {rc}")
        exited = float(out.read())
    return start + whole - exited


fail = False
for seconds in (0.090, 0.140, 0.240):
    lags = [lag(seconds) for _ in range(3)]
    if not -0.001 < min(lags) < 0.005:
        print(f"a child of {seconds * 1000:.0f} ms: seen {[round(x * 1000, 1) for x in lags]} ms after its exit")
        fail = True
whole, rc = run_timed(["sleep", "10"], timeout=0.1)
if rc == 0 or not 0.1 <= whole < 0.5:
    print(f"time-out 0.1 s: sleep 10 ended with {rc} after {whole:.3f} s")
    fail = True
sys.exit(1 if fail else 0)
