"""Every line of a text of 65536 lines, then every word of a text of as
many words, in order, as lines.bas does."""
import os
import span

doublings = 8 if os.environ.get("BENCH_SMOKE") else 16
t = "123456789\n" * ((1 << doublings) * span.scale())
w = "12345678 " * ((1 << doublings) * span.scale())
n = t.count("\n")
span.start()
k = 0
for line in t.splitlines():
    k += len(line)
m = 0
for word in w.split(" ")[:n]:
    m += len(word)
print(f"{n} {k} {m}")
span.report()
