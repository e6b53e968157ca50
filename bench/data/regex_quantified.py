"""Loops of searches with a quantified pattern over one text, as a program
searches a document it holds: over 3,000 characters, 10,000 times a digit
run that lies in the middle of the text, then 10,000 times the same search
over the text without it; then the same over 10,000 characters, as
regex_quantified.bas does."""
import os
import re
import span

calls = (10 if os.environ.get("BENCH_SMOKE") else 10000) * span.scale()
span.start()
r = 0
for n in (3000, 10000):
    a = "a" * n
    t = a[:n // 2] + "7" + a[:n // 2 - 1]
    for i in range(calls):
        r += 1 if re.search("[0-9]+", t) else 0
    for i in range(calls):
        r += 1 if re.search("[0-9]+", a) else 0
print(r)
span.report()
