"""Searches over texts of 11,000 and 20,000 characters of words with a
phone number, an address, a quoted word and a digit run in the middle,
2,000 times each of several searches, a count and a replace, as
regex_long.bas does."""
import os
import re
import span

calls = (2 if os.environ.get("BENCH_SMOKE") else 2000) * span.scale()
span.start()
r = 0
for n in (11000, 20000):
    w = ("some words on a line " * (n // 20))[:n // 2]
    a = w + ' 555-1234 http://x.org/a "q" 4711 ' + w
    ww = w + w
    for i in range(calls):
        r += sum(1 for p in (r"[0-9]+", r"\d{3}-\d{4}", r"https?://\S+", r'"[^"]*"') if re.search(p, a))
        r += len(re.findall(r"[0-9]+", a))
        r += len(re.sub(r"[0-9]+", "#", a))
        r += 1 if re.search(r"[0-9]+", ww) else 0
print(r)
span.report()
