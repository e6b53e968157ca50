"""A pattern that starts at lines over one line of 27,000 characters with
" disk error " near its start, 200 times, and over one of 150,000 with it
near its end, 20 times, as regex_longline.bas does."""
import os
import re
import span

calls = (2 if os.environ.get("BENCH_SMOKE") else 200) * span.scale()
w = "some words on a line " * 7200
a = w[:300] + " disk error " + w[:26688]
b = w[:149000] + " disk error " + w[:988]
span.start()
r = 0
for i in range(calls):
    r += 1 if re.search(".*error", a) else 0
for i in range(calls // 10):
    r += 1 if re.search(".*error", b) else 0
print(r)
span.report()
