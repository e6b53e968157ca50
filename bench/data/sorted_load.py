"""The work of sorted_load.bas in Python: a file of n distinct lines in no
order read and its lines sorted. Prints the count and the first, middle and
last line, then the span (span.py) of the reading and the sort."""
import os
import tempfile

import span


def run(n):
    n = span.size(n)
    fd, path = tempfile.mkstemp(suffix=".txt")
    with os.fdopen(fd, "w", encoding="utf-8-sig", newline="") as f:
        v = 0
        for _ in range(n):
            f.write(f"k{v:07d}\r\n")
            v = (v + 7919) % n
    span.start()
    with open(path, encoding="utf-8-sig") as f:
        lines = sorted(f.read().splitlines())
    os.remove(path)
    c = len(lines)
    print(f"{c} {lines[0]} {lines[c // 2]} {lines[c - 1]}")
    span.report()


run(100000)
