' 40,000 buttons on one window, then freed with their window
n = 40000
IF environ$("BENCH_SMOKE") <> "" THEN n = 40
w# = form#("bench", 800, 600)
t = now()
FOR i = 0 TO n - 1
  b# = button#(w#, "Button", (i MOD 200) * 4, int(i / 200) * 3, 80, 22)
NEXT
PRINTLN button_x(b#)
x = form_free(w#)
PRINTLN button_x(b#)
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
