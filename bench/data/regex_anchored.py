"""A count of matches that each start where the last ended: every "ab "
of a text of 10,000,000 characters, as regex_anchored.bas does (Python's
re has no \\G; every match here starts where the last ended anyway)."""
import os
import re
import span

n = (10000 if os.environ.get("BENCH_SMOKE") else 10000000) * span.scale()
s = "ab " * 1000 * (n // 3000)
span.start()
print(len(re.findall(r"ab ", s)))
span.report()
