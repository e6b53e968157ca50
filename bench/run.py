#!/usr/bin/env python3
"""Runs every bench/*.bas through basic-run and the same algorithm in Lua 5.4
(*.lua) and yabasic (*.yab), interleaved, and prints the best time of each
with the ratios against the peers. Then the GUI section: every
bench/gui/*.bas against the same work in PyQt6 (*.py), offscreen.
Tovik's time is what basic-run reports for compiling and running (its
process start-up, mostly Qt's, is left out); the PyQt6 programs report the
time after their QApplication exists the same way ("time-ms: N" on standard
error); the other peers are timed as whole processes.
Usage: run.py <basic-run> [rounds]"""
import os
import re
import pathlib
import shutil
import subprocess
import sys
import time

here = pathlib.Path(__file__).resolve().parent
runner = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3


def timed(cmd, env=None):
    start = time.perf_counter()
    done = subprocess.run(cmd, capture_output=True, text=True, env=env)
    elapsed = time.perf_counter() - start
    reported = re.search(r"time-ms: (\d+)", done.stderr)
    if reported:
        elapsed = int(reported.group(1)) / 1000.0
    return elapsed, done.returncode, done.stdout.strip()


def bench(programs, tovik_args, peers, env=None):
    """Best time of each program and peer, in rows of (name, {peer: seconds})."""
    rows = []
    for bas in programs:
        cmds = {"tovik": [runner, "--time", *tovik_args, str(bas)]}
        for name, ext, exe in peers:
            src = bas.with_suffix(ext)
            if exe and src.exists():
                cmds[name] = [exe, str(src)]
        best = {k: float("inf") for k in cmds}
        outputs = {}
        for _ in range(rounds):
            for name, cmd in cmds.items():
                t, rc, out = timed(cmd, env)
                if rc != 0:
                    print(f"{bas.name}: {name} failed ({rc}): {out[-200:]}", file=sys.stderr)
                    t = float("nan")
                best[name] = min(best[name], t)
                outputs[name] = out
        if len(set(outputs.values())) > 1:
            print(f"{bas.name}: outputs differ: {outputs}", file=sys.stderr)
        rows.append((bas.stem, best))
    return rows


def table(rows, peer_names):
    head = f"{'program':<16}{'tovik':>10}" + "".join(f"{p:>10}" for p in peer_names)
    print(head + "".join(f"{'x ' + p[:3]:>9}" for p in peer_names))
    for name, best in rows:
        t = best["tovik"]
        times = [best.get(p, float("nan")) for p in peer_names]
        line = f"{name:<16}{t:>10.3f}" + "".join(f"{x:>10.3f}" for x in times)
        print(line + "".join(f"{t / x:>9.2f}" for x in times))


def pyqt6_python():
    """A Python that has PyQt6 (Debian's python3-pyqt6 lives with /usr/bin/python3)."""
    for exe in ("/usr/bin/python3", sys.executable, shutil.which("python3")):
        if exe and subprocess.run([exe, "-c", "import PyQt6.QtWidgets"], capture_output=True).returncode == 0:
            return exe
    return None


peers = [("lua", ".lua", shutil.which("lua5.4")), ("yabasic", ".yab", shutil.which("yabasic"))]
table(bench(sorted(here.glob("*.bas")), [], peers), ["lua", "yabasic"])

print()
gui_env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
gui = bench(sorted((here / "gui").glob("*.bas")), ["--wait", "0"],
            [("pyqt6", ".py", pyqt6_python())], gui_env)
table(gui, ["pyqt6"])

# Growth with the work: a GUI program "<x>_100k" with a twin "<x>_1m" does
# ten times the work; the time should grow no faster than that.
gui_best = dict(gui)
for name, best in gui:
    if name.endswith("_100k") and name[:-5] + "_1m" in gui_best:
        big = gui_best[name[:-5] + "_1m"]
        print(f"{name[:-5]} x10 work: " + ", ".join(f"{k} {big[k] / best[k]:.1f}x time" for k in best if k in big))
