"""What every PyQt6 peer shares with its BASIC twin: the size of the work
(a thousandth of it under BENCH_SMOKE, as the twin does, times BENCH_SCALE) and the span it
reports, from when the application and the window exist to the end of the
work, as "span-ms: N", the last line of standard output. The BASIC twin
reads its clock at the same two points."""
import os
import time

_start = 0.0


def scale():
    """How many times the usual work (bench/data's growth runs set it)."""
    return int(os.environ.get("BENCH_SCALE", "1"))


def size(n):
    return (max(1, n // 1000) if os.environ.get("BENCH_SMOKE") else n) * scale()


def start():
    global _start
    _start = time.perf_counter()


def report():
    print(f"span-ms: {(time.perf_counter() - _start) * 1000:.1f}", flush=True)
