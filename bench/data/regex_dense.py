"""Regular-expression searches with many matches over long texts: every
"b" of a text of 12,000,000 characters holding 4,000,000, and a
backtracking pattern over 20,000 letters that never matches, as
regex_dense.bas does."""
import os
import re
import span

thousands = (4 if os.environ.get("BENCH_SMOKE") else 4000) * span.scale()
letters = (200 if os.environ.get("BENCH_SMOKE") else 20000) * span.scale()
s = "aab" * (1000 * thousands)
a = "a" * letters
span.start()
n = len(re.findall("b", s))
m = len(re.findall(r"(?=(a+))\1\d", a))
print(f"{n} {m}")
span.report()
