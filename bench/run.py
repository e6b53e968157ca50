#!/usr/bin/env python3
"""Runs every bench/*.bas through basic-run and the same algorithm in Lua 5.4
(*.lua) and yabasic (*.yab), interleaved, and prints the best time of each
with the ratios against the peers. Tovik's time is what basic-run reports
for compiling and running (its process start-up, mostly Qt's, is left out);
the peers are timed as whole processes. Usage: run.py <basic-run> [rounds]"""
import re
import pathlib
import shutil
import subprocess
import sys
import time

here = pathlib.Path(__file__).resolve().parent
runner = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
peers = [("lua", ".lua", shutil.which("lua5.4")), ("yabasic", ".yab", shutil.which("yabasic"))]


def timed(cmd):
    start = time.perf_counter()
    done = subprocess.run(cmd, capture_output=True, text=True)
    elapsed = time.perf_counter() - start
    reported = re.search(r"time-ms: (\d+)", done.stderr)
    if reported:
        elapsed = int(reported.group(1)) / 1000.0
    return elapsed, done.returncode, done.stdout.strip()


rows = []
for bas in sorted(here.glob("*.bas")):
    cmds = {"tovik": [runner, "--time", str(bas)]}
    for name, ext, exe in peers:
        src = bas.with_suffix(ext)
        if exe and src.exists():
            cmds[name] = [exe, str(src)]
    best = {k: float("inf") for k in cmds}
    outputs = {}
    for _ in range(rounds):
        for name, cmd in cmds.items():
            t, rc, out = timed(cmd)
            if rc != 0:
                print(f"{bas.name}: {name} failed ({rc}): {out[-200:]}", file=sys.stderr)
                t = float("nan")
            best[name] = min(best[name], t)
            outputs[name] = out
    if len(set(outputs.values())) > 1:
        print(f"{bas.name}: outputs differ: {outputs}", file=sys.stderr)
    rows.append((bas.stem, best))

print(f"{'program':<14}{'tovik':>10}{'lua':>10}{'yabasic':>10}{'x lua':>9}{'x yab':>9}")
for name, best in rows:
    t = best["tovik"]
    lua = best.get("lua", float("nan"))
    yab = best.get("yabasic", float("nan"))
    print(f"{name:<14}{t:>10.3f}{lua:>10.3f}{yab:>10.3f}{t / lua:>9.2f}{t / yab:>9.2f}")
