#!/usr/bin/env python3
"""make bench: Tovik against its peers, side by side, from one run.

1. Start-up: a one-line program (bench/startup/hello.*) through basic-run,
   Lua 5.4 and Python 3.11, whole processes: median time and peak memory;
   then the desktop, tovik, from its start to its first painted frame.
2. Every bench/*.bas through basic-run beside the same algorithm in Lua 5.4
   (*.lua) and yabasic (*.yab).
3. Every bench/gui/*.bas beside the same work in PyQt6 (*.py), offscreen.

Each program shows two figures, each against the peer's matching one:
"run" is the work itself (Tovik: compiling and running, as basic-run
--time reports it; PyQt6: after its QApplication exists, as the script
reports it; Lua and yabasic: the whole process less the same peer's
one-line program, their start-up), "whole" the whole process from exec to
exit. Runs are interleaved; each figure is the median of the rounds.

Usage: run.py <basic-run> [rounds]
BENCH_BASELINE=<bin folder of an older build> adds its basic-run and tovik
to the start-up rows, for before and after in one run."""
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = pathlib.Path(__file__).resolve().parent
runner = pathlib.Path(sys.argv[1]).resolve()
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
baseline = os.environ.get("BENCH_BASELINE")
NAN = float("nan")


# GNU time reports a program's peak memory: the process that runs it must
# be small, since the memory of the process before exec counts too.
gnu_time = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None


def measure(cmd, env=None, peak_memory=False, timeout=600):
    """(whole seconds, reported seconds or None, peak RSS in MB or NaN, exit code, stdout).
    The peak needs GNU time around the program, which adds to the time: ask
    for one or the other."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.NamedTemporaryFile(mode="r") as peak:
        wrapped = [gnu_time, "-q", "-f", "%M", "-o", peak.name, *cmd] if gnu_time and peak_memory else cmd
        start = time.perf_counter()
        try:
            rc = subprocess.run(wrapped, stdout=out, stderr=err, env=env, timeout=timeout).returncode
        except subprocess.TimeoutExpired:  # e.g. a desktop without --first-frame
            rc = -1
        whole = time.perf_counter() - start
        out.seek(0)
        err.seek(0)
        stdout = out.read().decode(errors="replace").strip()
        reported = re.search(r"(?:time|first-frame)-ms: ([\d.]+)", err.read().decode(errors="replace"))
        kb = peak.read().strip().splitlines()
    rss = float(kb[-1]) / 1024.0 if kb and kb[-1].isdigit() else NAN
    return (whole, float(reported.group(1)) / 1000 if reported else None, rss, rc, stdout)


def median(xs):
    xs = [x for x in xs if x == x]
    return statistics.median(xs) if xs else NAN


def ratio(a, b):
    return a / b if b and a == a and b == b else NAN


def interleaved(cmds, env=None, n=rounds, label="", peak_memory=False):
    """Runs each command n times, interleaved; per command the medians of
    (whole, reported, peak RSS: only with peak_memory, from runs of their
    own) and the last output."""
    samples = {k: ([], [], []) for k in cmds}
    outputs = {}
    for r in range(n):
        for name, cmd in cmds.items():
            whole, reported, _, rc, out = measure(cmd, env)
            rss = measure(cmd, env, True)[2] if peak_memory and r < 5 else NAN
            if rc != 0:
                print(f"{label}: {name} failed ({rc}): {out[-200:]}", file=sys.stderr)
                whole = reported = rss = NAN
            samples[name][0].append(whole)
            samples[name][1].append(NAN if reported is None else reported)
            samples[name][2].append(rss)
            outputs[name] = out
    if len(set(outputs.values())) > 1:
        print(f"{label}: outputs differ: {outputs}", file=sys.stderr)
    return {k: tuple(median(s) for s in v) for k, v in samples.items()}, outputs


def python311():
    for exe in ("/usr/bin/python3.11", shutil.which("python3.11"), "/usr/bin/python3", shutil.which("python3")):
        if exe and os.access(exe, os.X_OK):
            return exe
    return None


def pyqt6_python():
    """A Python that has PyQt6 (Debian's python3-pyqt6 lives with /usr/bin/python3)."""
    for exe in ("/usr/bin/python3", sys.executable, shutil.which("python3")):
        if exe and subprocess.run([exe, "-c", "import PyQt6.QtWidgets"], capture_output=True).returncode == 0:
            return exe
    return None


lua = shutil.which("lua5.4")
yabasic = shutil.which("yabasic")
python = python311()
offscreen = dict(os.environ, QT_QPA_PLATFORM="offscreen")

# ---------------------------------------------------------------- start-up
hello = here / "startup" / "hello"
startup_cmds = {"tovik": [str(runner), str(hello.with_suffix(".bas"))]}
if baseline:
    startup_cmds["tovik before"] = [str(pathlib.Path(baseline) / "basic-run"), str(hello.with_suffix(".bas"))]
for name, exe, ext in (("lua", lua, ".lua"), ("python", python, ".py"), ("yabasic", yabasic, ".yab")):
    if exe:
        startup_cmds[name] = [exe, str(hello.with_suffix(ext))]
start, _ = interleaved(startup_cmds, offscreen, max(21, rounds * 7), "start-up", True)
print("start-up: a one-line program, whole process (median)")
print(f"{'':<14}{'ms':>9}{'peak MB':>9}{'x lua':>8}{'x python':>10}")
for name, (whole, _, rss) in start.items():
    line = f"{name:<14}{whole * 1000:>9.1f}{rss:>9.1f}"
    if name.startswith("tovik"):
        line += f"{ratio(whole, start.get('lua', (NAN,))[0]):>8.2f}{ratio(whole, start.get('python', (NAN,))[0]):>10.2f}"
    print(line)
print("goal: tovik within 3x lua and at or under python; under 15 MB")


# The desktop paints on the display when there is one (xvfb-run), else offscreen.
desktop_env = dict(os.environ) if os.environ.get("DISPLAY") else offscreen
desktop_platform = desktop_env.get("QT_QPA_PLATFORM", "xcb")


def first_frames(desktops, n):
    """Per desktop, interleaved: median milliseconds from exec to its first
    painted frame, and median peak RSS."""
    times = {k: [] for k in desktops}
    peaks = {k: [] for k in desktops}
    for _ in range(n):
        for name, exe in desktops.items():
            env = dict(desktop_env, TOVIK_START_NS=str(time.monotonic_ns()))
            _, reported, _, rc, _ = measure([str(exe), "--first-frame"], env, timeout=60)
            times[name].append(reported * 1000 if rc == 0 and reported is not None else NAN)
            peaks[name].append(measure([str(exe), "--first-frame"], desktop_env, True, 60)[2])
    return {k: (median(times[k]), median(peaks[k])) for k in desktops}


desktops = {"tovik": runner.parent / "tovik"}
if baseline:
    desktops["tovik before"] = pathlib.Path(baseline) / "tovik"
desktops = {k: v for k, v in desktops.items() if v.exists()}
frames = first_frames(desktops, max(5, rounds * 2))
for name, (ms, rss) in frames.items():
    line = f"desktop {name}: first painted frame {ms:.1f} ms, peak {rss:.1f} MB ({desktop_platform})"
    if name == "tovik" and "tovik before" in frames:
        line += f", {ratio(ms, frames['tovik before'][0]):.2f}x before"
    print(line)

# startup cost of each peer, taken out of its "run" figure
peer_start = {name: start[name][0] for name in ("lua", "yabasic") if name in start}


def table(rows, peers):
    head = f"{'program':<16}{'run':>9}{'whole':>9}"
    for p in peers:
        head += f" |{p[:7]:>8}{'whole':>8}{'x run':>8}{'x whole':>8}"
    print(head)
    for name, res in rows:
        t_whole, t_run, _ = res["tovik"]
        line = f"{name:<16}{t_run:>9.3f}{t_whole:>9.3f}"
        for p in peers:
            p_whole, p_run, _ = res.get(p, (NAN, NAN, NAN))
            if p_run != p_run:
                p_run = max(p_whole - peer_start.get(p, NAN), 0.0)
            line += f" |{p_run:>8.3f}{p_whole:>8.3f}{ratio(t_run, p_run):>8.2f}{ratio(t_whole, p_whole):>8.2f}"
        print(line)


def bench(programs, tovik_args, peers, env=None):
    rows = []
    for bas in programs:
        cmds = {"tovik": [str(runner), "--time", *tovik_args, str(bas)]}
        for name, ext, exe in peers:
            src = bas.with_suffix(ext)
            if exe and src.exists():
                cmds[name] = [exe, str(src)]
        res, _ = interleaved(cmds, env, rounds, bas.name)
        rows.append((bas.stem, res))
    return rows


print()
print("seconds; run: the work itself, whole: the whole process")
table(bench(sorted(here.glob("*.bas")), [], [("lua", ".lua", lua), ("yabasic", ".yab", yabasic)]),
      ["lua", "yabasic"])

print()
gui = bench(sorted((here / "gui").glob("*.bas")), ["--wait", "0"], [("pyqt6", ".py", pyqt6_python())], offscreen)
table(gui, ["pyqt6"])
