"""A word outside quotes over 16,000 characters whose one "word" comes at
the end, 1,000 times, and a count of digit runs followed by x, 1,000
times, as regex_verbs.bas does; Python's re has no (*SKIP)(*FAIL), so the
quoted stretches are matched as an alternative and passed over."""
import os
import re
import span

calls = (10 if os.environ.get("BENCH_SMOKE") else 1000) * span.scale()
t = ('some "quoted word" of text ' * 600)[:15995] + " word"
d = ("item 12 of 345 " * 1100)[:16000]
outside = re.compile(r'"[^"]*"|(\bword\b)')
span.start()
r = 0
for i in range(calls):
    r += next((m.start() + 1 for m in outside.finditer(t) if m.group(1)), 0)
for i in range(calls):
    r += len(re.findall(r"\d+x", d))
print(r)
span.report()
