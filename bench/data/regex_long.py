"""Loops of searches over texts of 11,000 and 20,000 characters, 10,000
times a digit run in the middle of the text and 10,000 times the same
search over the text without it, as regex_long.bas does."""
import os
import re
import span

calls = (10 if os.environ.get("BENCH_SMOKE") else 10000) * span.scale()
span.start()
r = 0
for n in (11000, 20000):
    a = "a" * n
    t = a[:n // 2] + "4711" + a[:n // 2 - 4]
    for i in range(calls):
        r += 1 if re.search("[0-9]+", t) else 0
    for i in range(calls):
        r += 1 if re.search("[0-9]+", a) else 0
print(r)
span.report()
