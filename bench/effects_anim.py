#!/usr/bin/env python3
"""An effect's amount animated at 60 Hz (bench/effects/sepia_anim.*): the
CPU time a second of animation costs in Tovik and in PyQt6, offscreen. Each
runs for 1 s and for 4 s of animation; the difference of their CPU times over
the 3 s between is what a second of animation costs, start-up left out.
Usage: effects_anim.py <basic-run> [python with PyQt6]"""
import os
import pathlib
import resource
import shutil
import subprocess
import sys
import tempfile

here = pathlib.Path(__file__).resolve().parent / "effects"
runner = os.path.abspath(sys.argv[1])
python = sys.argv[2] if len(sys.argv) > 2 else "/usr/bin/python3"


def cpu(cmd, cwd):
    """CPU seconds (user and system) of a child process run to its end."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(cmd, cwd=cwd, capture_output=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def per_second(make):
    """Best of three: CPU seconds a second of animation costs."""
    best = float("inf")
    for _ in range(3):
        best = min(best, (make(4) - make(1)) / 3)
    return best


with tempfile.TemporaryDirectory() as work:
    # The picture: colour bands and a disc, drawn by Qt (PyQt6 is needed for
    # the comparison anyway).
    draw = ("import sys\nfrom PyQt6.QtGui import QGuiApplication, QImage, QPainter, QColor\n"
            "app = QGuiApplication(sys.argv)\nimg = QImage(600, 400, QImage.Format.Format_ARGB32)\n"
            "p = QPainter(img)\nfor i in range(12):\n    p.fillRect(i * 50, 0, 50, 400, QColor.fromHsv(i * 30, 200, 230))\n"
            "p.setBrush(QColor(30, 90, 200))\np.drawEllipse(200, 100, 200, 200)\np.end()\nimg.save(sys.argv[1])\n")
    made = subprocess.run([python, "-c", draw, os.path.join(work, "sepia.png")], capture_output=True,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if made.returncode != 0:
        print("effects_anim: no PyQt6, skipped")
        sys.exit(0)
    shutil.copy(here / "sepia_anim.bas", work)
    tovik = per_second(lambda s: cpu([runner, "--wait", str(s), "sepia_anim.bas"], work))
    pyqt = per_second(lambda s: cpu([python, str(here / "sepia_anim.py"), str(s)], work))
    print("\nan effect's amount animated at 60 Hz, 600x400 (CPU seconds per second)")
    print(f"{'program':<16}{'tovik':>10}{'pyqt6':>10}{'x pyq':>9}")
    print(f"{'sepia_anim':<16}{tovik:>10.3f}{pyqt:>10.3f}{tovik / pyqt:>9.2f}")
