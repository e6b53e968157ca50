x = 1 : s$ = "a"
TRACE 1
y = 2
TRACEOFF
WATCH x, s$
TRACE 3
x = 5
UNWATCH
TRACE 0
DUMP "here"
TRACEON
DUMP "here"
ASSERT x > 10, "x is small"
PRINTLN "not reached"
