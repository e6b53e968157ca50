"""str.replace of a text of 40Mi characters with a match every 10,
each match replaced by a longer text, as replace_big.bas does."""
import os
import span

s = "abcdefghi " * (1 << (10 if os.environ.get("BENCH_SMOKE") else 22))
span.start()
r = s.replace("e", "XY")
print(f"{len(r)} {r[:12]}")
span.report()
