"""A loop of short searches over one text of 10,000 characters, as a
program searches a document it holds: 10,000 times a pattern whose match
lies near the start, and 10,000 times a count of its matches, which reads
the whole text, as regex_loop.bas does."""
import os
import re
import span

calls = (10 if os.environ.get("BENCH_SMOKE") else 10000) * span.scale()
n = 10000
t = "a" * 10 + "b" + "a" * (n - 11)
span.start()
r = 0
for i in range(calls):
    r += 1 if re.search("b", t) else 0
for i in range(calls):
    r += len(re.findall("b", t))
print(r)
span.report()
