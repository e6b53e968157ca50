"""str.replace of a text of 10Mi characters with a match every 10,
each match replaced by a longer text, as replace.bas does."""
import os
import span

s = "abcdefghi " * ((1 << (10 if os.environ.get("BENCH_SMOKE") else 20)) * span.scale())
span.start()
r = s.replace("e", "XY")
print(f"{len(r)} {r[:12]}")
span.report()
