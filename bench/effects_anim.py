#!/usr/bin/env python3
"""An effect's amount animated at 60 Hz (bench/effects/sepia_anim.*): the
CPU time a second of animation costs in Tovik and in PyQt6, offscreen. Each
round runs each side for a short and a long animation, back to back; the
difference of their CPU times over the seconds between is what a second of
animation costs, start-up left out. Times are the medians of the rounds,
the ratio the median of the rounds' ratios.
Usage: effects_anim.py <basic-run>"""
import colorsys
import os
import pathlib
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

from benchlib import NAN, OFFSCREEN, ROUNDS, SMOKE, finish, median, paired_ratio, problem, pyqt6_python

here = pathlib.Path(__file__).resolve().parent / "effects"
runner = os.path.abspath(sys.argv[1])
SHORT, LONG = (0.1, 0.3) if SMOKE else (1, 4)


def write_picture(path, w=600, h=400):
    """Colour bands and a disc, as a PNG (written here, so the Tovik side
    needs no peer)."""
    rows = []
    for y in range(h):
        row = bytearray(b"\0")  # no filter
        for x in range(w):
            if (x - 300) ** 2 + (y - 200) ** 2 <= 100 ** 2:
                rgb = (30, 90, 200)
            else:
                rgb = tuple(round(c * 255) for c in colorsys.hsv_to_rgb(x // 50 * 30 / 360, 200 / 255, 230 / 255))
            row += bytes((*rgb, 255))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))


def cpu(cmd, cwd):
    """CPU seconds (user and system) of a child process run to its end;
    NaN when it fails."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run(cmd, cwd=cwd, capture_output=True, env=OFFSCREEN)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        problem(f"effects_anim: {' '.join(cmd)} failed ({done.returncode}): {done.stderr[-200:]!r}")
        return NAN
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def per_second(command):
    """CPU seconds a second of animation costs: command(seconds) runs it."""
    return (cpu(*command(LONG)) - cpu(*command(SHORT))) / (LONG - SHORT)


python = pyqt6_python()
if not python:
    print("python3 with PyQt6 is not installed: its column is left out")
with tempfile.TemporaryDirectory() as work:
    write_picture(os.path.join(work, "sepia.png"))
    shutil.copy(here / "sepia_anim.bas", work)
    tovik, pyqt = [], []
    for _ in range(ROUNDS):
        tovik.append(per_second(lambda s: ([runner, "--wait", str(s), "sepia_anim.bas"], work)))
        if python:
            pyqt.append(per_second(lambda s: ([python, str(here / "sepia_anim.py"), str(s)], work)))
    print(f"\nan effect's amount animated at 60 Hz, 600x400 (CPU seconds per second, median of {ROUNDS} rounds)")
    print(f"{'program':<16}{'tovik':>10}{'pyqt6':>10}{'x pyq':>9}")
    print(f"{'sepia_anim':<16}{median(tovik):>10.3f}{median(pyqt):>10.3f}{paired_ratio(tovik, pyqt):>9.2f}")
finish("effects_anim.py")
