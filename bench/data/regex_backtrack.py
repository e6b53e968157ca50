"""A backtracking search in one call: an anchored alternation that tries
every way of splitting 24 letters before it fails over to its second
branch, ahead of 5,000 more characters, done 20 times, as
regex_backtrack.bas does."""
import os
import re
import span

rounds = (1 if os.environ.get("BENCH_SMOKE") else 20) * span.scale()
s = "a" * 24 + "!" + "x" * 5000
span.start()
total = 0
for i in range(rounds):
    m = re.search(r"^(?:(?:a|aa)+c|a+!)", s)
    total += len(m.group(0)) if m else 0
print(total)
span.report()
