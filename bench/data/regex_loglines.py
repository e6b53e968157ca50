"""A log read line by line: a line of every length from 1 to 300
characters, each searched for four patterns, 100 times over, as
regex_loglines.bas does."""
import os
import re
import span

rounds = (1 if os.environ.get("BENCH_SMOKE") else 100) * span.scale()
lines = [("2026-12-18 status installed libfoo:amd64 1.2-3 " * 7)[:k] for k in range(1, 301)]
span.start()
r = 0
for j in range(rounds):
    for s in lines:
        r += sum(1 for p in ("[A-Z][a-z]+", r"\s+$", r"status installed (\S+)", r"half-\w+|unpacked") if re.search(p, s))
print(r)
span.report()
