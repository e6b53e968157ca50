#!/usr/bin/env python3
"""make bench: Tovik against its peers, side by side, from one run.

1. Start-up: a one-line program (bench/startup/hello.*) through basic-run,
   Lua 5.4 and Python 3.11, whole processes: median time and peak memory;
   then the desktop, tovik, from its start to its first painted frame, and
   its console printing one long line at two sizes, with the growth.
2. Every bench/*.bas through basic-run beside the same algorithm in Lua 5.4
   (*.lua) and yabasic (*.yab).
3. Every bench/gui/*.bas beside the same work in PyQt6 (*.py), offscreen,
   and how each side's time grows with ten times the work.
4. Every bench/data/*.bas beside the same work in Python (*.py): texts,
   data formats and the network, each at its usual size and at four times
   it (BENCH_SCALE=4), and how each side's time grows; then the
   regular-expression loops again on one usable CPU.

Each program shows two figures, each against the peer's matching one:
"whole", the whole process from exec to exit, and "run", the work itself,
the same span on both sides: for bench/*, the whole process less the same
tool's one-line program (its start-up); for bench/gui/* and bench/data/*, the span the
program reports ("span-ms: N", the last line of its output), from when its
application and window exist to the end of its work. Each round runs every
side back to back; a time is the median of the rounds, a ratio ("x") the
median of the rounds' ratios.

Usage: run.py <basic-run>. BENCH_ROUNDS sets the rounds (3);
BENCH_BASELINE=<bin folder of an older build> adds its basic-run and tovik
to the start-up rows, its tovik to the console row (a tovik that knows
--run) and its basic-run to the bench/data rows, for before and after in
one run; BENCH_SMOKE (the
smoke test of `make test`) runs every section once on tiny work and judges
nothing, but fails on a failed run, outputs that differ or a missing
figure. A peer that is not installed is left out."""
import os
import pathlib
import re
import shutil
import sys
import tempfile
import time
from collections import namedtuple

from benchlib import (NAN, OFFSCREEN, ROUNDS, SMOKE, finish, median, paired_ratio, problem, pyqt6_python, ratio,
                      run_timed)

here = pathlib.Path(__file__).resolve().parent
runner = pathlib.Path(sys.argv[1]).resolve()
baseline = None if SMOKE else os.environ.get("BENCH_BASELINE")

# GNU time reports a program's peak memory: the process that runs it must
# be small, since the memory of the process before exec counts too (so
# not wait4's figure here, which counts this Python's).
gnu_time = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None

# One run: whole seconds; the span it reports in seconds (a program's
# "span-ms" line, the desktop's "first-frame-ms" or "run-ms") or NaN; peak
# RSS in MB or NaN; exit code; standard output less the span line.
Sample = namedtuple("Sample", "whole span rss rc out")


def measure(cmd, env=None, peak_memory=False, timeout=600):
    """The peak needs GNU time around the program, which adds to the time:
    ask for one or the other."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.NamedTemporaryFile(mode="r") as peak:
        wrapped = [gnu_time, "-q", "-f", "%M", "-o", peak.name, *cmd] if gnu_time and peak_memory else cmd
        # A desktop without --first-frame is killed at the time-out.
        whole, rc = run_timed(wrapped, out, err, env, timeout)
        out.seek(0)
        err.seek(0)
        stdout = out.read().decode(errors="replace")
        reported = (re.search(r"^span-ms: ([\d.]+)\s*$", stdout, re.M)
                    or re.search(r"(?:first-frame|run)-ms: ([\d.]+)", err.read().decode(errors="replace")))
        kb = peak.read().strip().splitlines()
    rss = float(kb[-1]) / 1024.0 if kb and kb[-1].isdigit() else NAN
    span = float(reported.group(1)) / 1000 if reported else NAN
    return Sample(whole, span, rss, rc, re.sub(r"^span-ms: .*$", "", stdout, flags=re.M).strip())


def run_rounds(cmds, env=None, n=ROUNDS, label="", peak_memory=False):
    """Runs the commands n rounds, each round every command back to back;
    per command its samples, one a round (NaN for a failed run; the peak
    memory only with peak_memory, from runs of its own)."""
    samples = {k: [] for k in cmds}
    outputs = {}
    for r in range(n):
        for name, cmd in cmds.items():
            s = measure(cmd, env)
            if s.rc != 0:
                problem(f"{label}: {name} failed ({s.rc}): {s.out[-200:]}")
                s = Sample(NAN, NAN, NAN, s.rc, s.out)
            rss = measure(cmd, env, True).rss if peak_memory and r < 5 else NAN
            samples[name].append(s._replace(rss=rss))
            outputs[name] = s.out
    if len(set(outputs.values())) > 1:
        problem(f"{label}: outputs differ: {outputs}")
    return samples


def wholes(samples):
    """Each round's whole time; none for a peer left out."""
    return [s.whole for s in samples or []]


def spans(samples):
    return [s.span for s in samples or []]


def python311():
    for exe in ("/usr/bin/python3.11", shutil.which("python3.11"), "/usr/bin/python3", shutil.which("python3")):
        if exe and os.access(exe, os.X_OK):
            return exe
    return None


lua = shutil.which("lua5.4")
yabasic = shutil.which("yabasic")
python = python311()
pyqt6 = pyqt6_python()
for name, exe in (("lua5.4", lua), ("yabasic", yabasic), ("python3", python), ("python3 with PyQt6", pyqt6)):
    if not exe:
        print(f"{name} is not installed: its columns are left out")

# ---------------------------------------------------------------- start-up
hello = here / "startup" / "hello"
startup_cmds = {"tovik": [str(runner), str(hello.with_suffix(".bas"))]}
if baseline:
    startup_cmds["tovik before"] = [str(pathlib.Path(baseline) / "basic-run"), str(hello.with_suffix(".bas"))]
for name, exe, ext in (("lua", lua, ".lua"), ("python", python, ".py"), ("yabasic", yabasic, ".yab")):
    if exe:
        startup_cmds[name] = [exe, str(hello.with_suffix(ext))]
start = run_rounds(startup_cmds, OFFSCREEN, 1 if SMOKE else max(21, ROUNDS * 7), "start-up", True)
print("start-up: a one-line program, whole process (median)")
print(f"{'':<14}{'ms':>9}{'peak MB':>9}{'x lua':>8}{'x python':>10}")
for name, samples in start.items():
    line = f"{name:<14}{median(wholes(samples)) * 1000:>9.1f}{median([s.rss for s in samples]):>9.1f}"
    if name.startswith("tovik"):
        line += (f"{paired_ratio(wholes(samples), wholes(start.get('lua'))):>8.2f}"
                 f"{paired_ratio(wholes(samples), wholes(start.get('python'))):>10.2f}")
    print(line)
print("goal: tovik within 3x lua and at or under python; under 15 MB")

# The desktop paints on the display when there is one (xvfb-run), else offscreen.
desktop_env = dict(os.environ) if os.environ.get("DISPLAY") else OFFSCREEN
desktop_platform = desktop_env.get("QT_QPA_PLATFORM", "xcb")


def first_frames(desktops, n):
    """Per desktop, one a round, each round every desktop back to back:
    milliseconds from exec to its first painted frame, and peak RSS."""
    times = {k: [] for k in desktops}
    peaks = {k: [] for k in desktops}
    for _ in range(n):
        for name, exe in desktops.items():
            env = dict(desktop_env, TOVIK_START_NS=str(time.monotonic_ns()))
            s = measure([str(exe), "--first-frame"], env, timeout=60)
            if s.rc != 0 or s.span != s.span:
                problem(f"desktop {name}: no first frame ({s.rc})")
            times[name].append(s.span * 1000 if s.rc == 0 else NAN)
            peaks[name].append(measure([str(exe), "--first-frame"], desktop_env, True, 60).rss)
    return times, peaks


desktops = {"tovik": runner.parent / "tovik"}
if baseline:
    desktops["tovik before"] = pathlib.Path(baseline) / "tovik"
for name, exe in list(desktops.items()):
    if not exe.exists():
        problem(f"desktop {name}: {exe} is not built")
        del desktops[name]
frames, peaks = first_frames(desktops, 1 if SMOKE else max(5, ROUNDS * 2))
for name in frames:
    line = (f"desktop {name}: first painted frame {median(frames[name]):.1f} ms, "
            f"peak {median(peaks[name]):.1f} MB ({desktop_platform})")
    if name == "tovik" and "tovik before" in frames:
        line += f", {paired_ratio(frames['tovik'], frames['tovik before']):.2f}x before"
    print(line)

# One line without breaks printed in the desktop's console, at two sizes and
# of three kinds of 16-unit cells: from RUN to the console's paint of the
# output (tovik --run), how the time grows against the size, and each kind
# against the plain line of the same size.
console_program = here / "console" / "longline.bas"
console_powers = (10, 12) if SMOKE else (22, 24)
console_cells = ("plain", "mixed", "cjk")


def console_prints(desktops, n):
    """Per desktop, cell and size, the seconds of each round; each round runs
    every size, cell and desktop back to back."""
    times = {(k, c, p): [] for k in desktops for c in console_cells for p in console_powers}
    for _ in range(n):
        for p in console_powers:
            for c in console_cells:
                for name, exe in desktops.items():
                    env = dict(desktop_env, BENCH_POWER=str(p), BENCH_CELL=c)
                    s = measure([str(exe), "--run", str(console_program)], env, timeout=300)
                    if s.rc != 0 or s.span != s.span:
                        problem(f"desktop {name}: no console print figure for {c} at 2^{p} ({s.rc})")
                    times[(name, c, p)].append(s.span if s.rc == 0 else NAN)
    return times


small, big = console_powers
prints = console_prints(desktops, ROUNDS)
print(f"desktop console: one line of 2^{small} and 2^{big} code units, from RUN to its output painted "
      f"({desktop_platform}; medians; x plain: against the plain line of the same size, round by round)")
print(f"{'':<14}{'cell':<7}{f'2^{small} s':>9}{f'2^{big} s':>9}{'x plain':>9}{'x plain':>9}  growth")
for name in desktops:
    for c in console_cells:
        a, b = prints[(name, c, small)], prints[(name, c, big)]
        pa, pb = prints[(name, "plain", small)], prints[(name, "plain", big)]
        print(f"{name:<14}{c:<7}{median(a):>9.3f}{median(b):>9.3f}{paired_ratio(a, pa):>9.2f}"
              f"{paired_ratio(b, pb):>9.2f}  {paired_ratio(b, a):.1f}x time for {2 ** (big - small)}x the units")
print(f"goal: no more than {2 ** (big - small)}x time; every cell within 3x plain")

# ---------------------------------------------------------------- programs


def table(rows, peers, run_of):
    """One line a program: tovik's run and whole, then each peer's and the
    ratios; run_of(tool, samples) gives the run figure of each round."""
    head = f"{'program':<16}{'run':>9}{'whole':>9}"
    for p in peers:
        head += f" |{p[:7]:>8}{'whole':>8}{'x run':>8}{'x whole':>8}"
    print(head)
    for name, res in rows:
        t_run, t_whole = run_of("tovik", res["tovik"]), wholes(res["tovik"])
        line = f"{name:<16}{median(t_run):>9.3f}{median(t_whole):>9.3f}"
        for p in peers:
            p_run, p_whole = (run_of(p, res[p]), wholes(res[p])) if p in res else ([], [])
            line += (f" |{median(p_run):>8.3f}{median(p_whole):>8.3f}"
                     f"{paired_ratio(t_run, p_run):>8.2f}{paired_ratio(t_whole, p_whole):>8.2f}")
        print(line)


def bench(programs, tovik_args, peers, env=None, prefix=()):
    """prefix: a command every side runs under (taskset)."""
    rows = []
    for bas in programs:
        cmds = {"tovik": [*prefix, str(runner), *tovik_args, str(bas)]}
        for name, ext, exe in peers:
            src = bas.with_suffix(ext)
            if exe and src.exists():
                cmds[name] = [*prefix, exe, str(src)]
        rows.append((bas.stem, run_rounds(cmds, env, label=bas.name)))
    return rows


# The run of a whole-process program: the whole less the same tool's
# start-up (its one-line program's median).
startup_of = {name: median(wholes(start[name])) for name in ("tovik", "lua", "yabasic") if name in start}


def less_startup(tool, samples):
    return [w - startup_of.get(tool, NAN) for w in wholes(samples)]


print()
print("seconds; run: the work itself, the same span on both sides; whole: the whole process")
print("bench/*: run is the whole less the same tool's one-line program")
table(bench(sorted(here.glob("*.bas")), [], [("lua", ".lua", lua), ("yabasic", ".yab", yabasic)]),
      ["lua", "yabasic"], less_startup)

print()
print("bench/gui/*, offscreen: run is what each program reports, from when its application and window exist")


def reported_span(tool, samples):
    return spans(samples)


gui = bench(sorted((here / "gui").glob("*.bas")), ["--wait", "0"], [("pyqt6", ".py", pyqt6)], OFFSCREEN)
for name, res in gui:
    for tool, samples in res.items():
        if any(s.rc == 0 and s.span != s.span for s in samples):
            problem(f"{name}: {tool} reports no span-ms")
table(gui, ["pyqt6"], reported_span)

# Growth with the work: a GUI program "<x>_100k" with a twin "<x>_1m" does
# ten times the work; the time should grow no faster than that.
print()
print("ten times the work: run of <x>_1m against <x>_100k (medians)")
gui_rows = dict(gui)
for name, res in gui:
    twin = name[:-5] + "_1m"
    if name.endswith("_100k") and twin in gui_rows:
        big = gui_rows[twin]
        print(f"{name[:-5]} x10 work: " + ", ".join(
            f"{k} {ratio(median(spans(big[k])), median(spans(res[k]))):.1f}x time" for k in res if k in big))

# Data: plain Python peers; they share bench/gui/span.py with the GUI peers.
# Each program runs at its usual size and at four times it (BENCH_SCALE).
print()
print("bench/data/*: run is what each program reports, from before its work to its end")
data_programs = sorted((here / "data").glob("*.bas"))
# With BENCH_BASELINE, the older build's runner does the same work as a
# peer ("before"), for before and after in one run.
data_peers = [("python", ".py", python)]
if baseline:
    data_peers.append(("before", ".bas", str(pathlib.Path(baseline) / "basic-run")))
data_peer_names = [name for name, _, _ in data_peers]
data = {}
for scale in (1, 4):
    data_env = dict(os.environ, PYTHONPATH=str(here / "gui"), BENCH_SCALE=str(scale))
    data[scale] = bench(data_programs, [], data_peers, data_env)
    for name, res in data[scale]:
        for tool, samples in res.items():
            if any(s.rc == 0 and s.span != s.span for s in samples):
                problem(f"{name} x{scale}: {tool} reports no span-ms")
    print(f"work x{scale}")
    table(data[scale], data_peer_names, reported_span)
print()
print("four times the work: run at x4 against x1 (medians)")
for (name, small), (_, big) in zip(data[1], data[4]):
    print(f"{name}: " + ", ".join(
        f"{k} {ratio(median(spans(big[k])), median(spans(small[k]))):.1f}x time" for k in small if k in big))

# Regular-expression loops again on one usable CPU, where the watchdog's
# thread and the run's share it (a small virtual machine, a container, a CI
# runner): both sides under the same taskset.
taskset = shutil.which("taskset")
one_cpu_programs = [here / "data" / f"{name}.bas" for name in
                    ("regex_loop", "regex_quantified", "regex_long", "regex_errorline", "regex_loglines",
                     "regex_backtrack", "regex_verbs", "regex_cluster", "regex_longline")]
if taskset and hasattr(os, "sched_getaffinity"):
    cpu = str(min(os.sched_getaffinity(0)))
    print()
    print(f"bench/data/* on one usable CPU (taskset -c {cpu}): run is what each program reports")
    one_env = dict(os.environ, PYTHONPATH=str(here / "gui"))
    table(bench(one_cpu_programs, [], data_peers, one_env, (taskset, "-c", cpu)), data_peer_names, reported_span)
else:
    print("taskset is not installed: the one-CPU rows are left out")

finish("run.py")
