"""A character, as the user sees it, between a and a digit, over 8,192
characters that match at their start, 10,000 times, as regex_cluster.bas
does (Python's re has no \\X: here one code point stands for it)."""
import os
import re
import span

calls = (10 if os.environ.get("BENCH_SMOKE") else 10000) * span.scale()
t = "ab1" + "c" * 8189
span.start()
r = 0
for i in range(calls):
    r += 1 if re.search(r"a.\d", t) else 0
print(r)
span.report()
