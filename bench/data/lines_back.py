"""Every line of a text of 16384 lines, from the last to the first, then
every word of a text of as many words likewise, as lines_back.bas does."""
import os
import span

doublings = 8 if os.environ.get("BENCH_SMOKE") else 14
t = "123456789\n" * ((1 << doublings) * span.scale())
w = "12345678 " * ((1 << doublings) * span.scale())
n = t.count("\n")
span.start()
k = 0
for line in reversed(t.splitlines()):
    k += len(line)
m = 0
for word in reversed(w.split(" ")[:n]):
    m += len(word)
print(f"{n} {k} {m}")
span.report()
