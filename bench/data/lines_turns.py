"""Two texts of 8192 lines each read line by line in turns, then one text
of as many fields split at two separators in turns, as lines_turns.bas
does."""
import os
import span

doublings = 7 if os.environ.get("BENCH_SMOKE") else 13
s = "123456789\n" * ((1 << doublings) * span.scale())
t = "abcdefgh\n" * ((1 << doublings) * span.scale())
w = "1234;678 " * ((1 << doublings) * span.scale())
n = s.count("\n")
span.start()
k = 0
for a, b in zip(s.splitlines(), t.splitlines()):
    k += len(a) + len(b)
m = 0
for a, b in zip(w.split(" ")[:n], w.split(";")[:n]):
    m += len(a) + len(b)
print(f"{n} {k} {m}")
span.report()
