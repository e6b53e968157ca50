"""Many short regular-expression searches: a match, a find and a replace
in each of 100,000 short texts, as regex_short.bas does."""
import os
import re
import span

n = (100 if os.environ.get("BENCH_SMOKE") else 100000) * span.scale()
span.start()
hits = 0
total = 0
box = 0
for i in range(1, n + 1):
    box += 1
    if box == 97:
        box = 0
    s = f"order {i} shipped to box {box}"
    hits += 1 if re.search(r"box (\d+)$", s) else 0
    m = re.search(r"7\d", s)
    total += m.start() + 1 if m else 0
    total += len(re.sub(r"(\w+) (\d+)", r"\2:\1", s))
print(f"{hits} {total}")
span.report()
