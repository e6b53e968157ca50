"""What the bench scripts share: the smoke switch and the number of rounds,
medians and ratios paired round by round, the Python that has PyQt6, the
problems that fail a smoke run, and the whole-process timer."""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

# BENCH_SMOKE: every section once on tiny work (the programs read it too),
# nothing judged; a failed run, outputs that differ or a missing figure
# fail it.
SMOKE = bool(os.environ.get("BENCH_SMOKE"))
ROUNDS = 1 if SMOKE else max(1, int(os.environ.get("BENCH_ROUNDS") or 3))
NAN = float("nan")
OFFSCREEN = dict(os.environ, QT_QPA_PLATFORM="offscreen")


def median(xs):
    xs = [x for x in xs if x == x]
    return statistics.median(xs) if xs else NAN


def ratio(a, b):
    return a / b if b and a == a and b == b else NAN


def paired_ratio(a, b):
    """The median of the rounds' ratios a[r] / b[r]: each round ran both
    sides back to back, so a slow moment of the machine weighs on both."""
    return median([ratio(x, y) for x, y in zip(a or [], b or [])])


def pyqt6_python():
    """A Python that has PyQt6 (Debian's python3-pyqt6 lives with /usr/bin/python3)."""
    for exe in ("/usr/bin/python3", sys.executable, shutil.which("python3")):
        if exe and subprocess.run([exe, "-c", "import PyQt6.QtWidgets"], capture_output=True).returncode == 0:
            return exe
    return None


_problems = []


def problem(text):
    print(text, file=sys.stderr)
    _problems.append(text)


def finish(name):
    """The end of a script: in a smoke run, exit 1 if there was a problem."""
    if SMOKE:
        print(f"{name}: smoke run, {len(_problems)} problem(s)")
        sys.exit(1 if _problems else 0)


def run_timed(cmd, stdout=None, stderr=None, env=None, timeout=600):
    """Runs cmd to its end: the seconds from before its start to its exit,
    and its exit code (-9 when killed at the time-out). The wait blocks
    until the exit: Popen's wait with a time-out polls with a sleep that
    doubles up to 50 ms, which put every time on a step (64, 114, 164 ms)."""
    start = time.perf_counter()
    child = subprocess.Popen(cmd, stdout=stdout, stderr=stderr, env=env)
    # Not child.kill: Popen's poll there could reap the child under the wait.
    killer = threading.Timer(timeout, os.kill, (child.pid, signal.SIGKILL))
    killer.start()
    try:
        # Waits without reaping: the pid stays the child's, for the timer.
        os.waitid(os.P_PID, child.pid, os.WEXITED | os.WNOWAIT)
        whole = time.perf_counter() - start
    except BaseException:
        child.kill()
        raise
    finally:
        killer.cancel()
        killer.join()
        rc = child.wait()
    return whole, rc
