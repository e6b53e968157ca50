' a button property set and read back 10^6 times
n = 1000000
IF environ$("BENCH_SMOKE") <> "" THEN n = 1000
w# = form#("bench", 800, 600)
t = now()
b# = button#(w#, "B", 0, 0, 80, 22)
s = 0
FOR i = 1 TO n
  x# = button_x#(b#, i MOD 500)
  s = s + button_x(b#)
NEXT
PRINTLN s
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
