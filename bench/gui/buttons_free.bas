' 40,000 buttons on one window, then freed one by one in the order made
n = 40000
IF environ$("BENCH_SMOKE") <> "" THEN n = 40
h# = pdim#(n)
w# = form#("bench", 800, 600)
t = now()
FOR i = 1 TO n
  h##[i] = button#(w#, "Button", ((i - 1) MOD 200) * 4, int((i - 1) / 200) * 3, 80, 22)
NEXT
PRINTLN button_x(h##[n])
FOR i = 1 TO n
  x = button_free(h##[i])
NEXT
PRINTLN button_x(h##[n])
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
