' 10,000 buttons on one window
n = 10000
IF environ$("BENCH_SMOKE") <> "" THEN n = 10
w# = form#("bench", 800, 600)
t = now()
FOR i = 0 TO n - 1
  b# = button#(w#, "Button", (i MOD 100) * 8, int(i / 100) * 6, 80, 22)
NEXT
PRINTLN button_x(b#)
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
