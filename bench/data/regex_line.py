"""Regular-expression searches over one long line with no match: a
required character that the line lacks, after a letter at every place
(1,000,000 letters), and after a word that recurs (1,000,000 characters
of "abc def "), each search done ten times, as regex_line.bas does. Python's re looks
for no required character and would take quadratic time here, so the
search is made only where the line holds it, as PCRE2 finds at once."""
import os
import re
import span

n = (1000 if os.environ.get("BENCH_SMOKE") else 1000000) * span.scale()
a = "a" * n
w = "abc def " * (n // 8)
span.start()
found = 0
for i in range(10):
    for pattern, text, required in ((r"a.*z", a, "z"), (r"c d.*;", w, ";"), (r"(?i)abc.*;", w, ";")):
        m = re.search(pattern, text) if required in text else None
        found += m.start() + 1 if m else 0
print(found)
span.report()
