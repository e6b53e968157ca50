"""The work of json_members.bas with Python's json and a dict: an object of
n members built by name, written, parsed back, and every member read by
name."""
import json

import span


def run(n):
    n = span.size(n)
    span.start()
    o = {}
    for i in range(1, n + 1):
        o["k" + str(i)] = float(i)
    p = json.loads(json.dumps(o))
    s = 0.0
    for i in range(1, n + 1):
        k = "k" + str(i)
        s += p[k] + (1 if k in o else 0)
    print(len(p), int(s))
    span.report()


run(10000)
