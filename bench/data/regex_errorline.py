"""A pattern that starts at lines over one line of 3,000 characters with
"disk error" in the middle, 10,000 times, as regex_errorline.bas does."""
import os
import re
import span

calls = (10 if os.environ.get("BENCH_SMOKE") else 10000) * span.scale()
w = ("some words on a line " * 100)[:1495]
a = w + "disk error" + w
span.start()
r = 0
for i in range(calls):
    r += 1 if re.search(".*error", a) else 0
print(r)
span.report()
