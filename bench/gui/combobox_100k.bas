' 100,000 combo box entries added one by one, then freed with their window
n = 100000
IF environ$("BENCH_SMOKE") <> "" THEN n = 100
w# = form#("bench", 400, 300)
t = now()
c# = combobox#(w#, 0, 0, 200, 22)
FOR i = 1 TO n
  x = combobox_add(c#, "Entry " + str$(i))
NEXT
PRINTLN combobox_count(c#)
x = form_free(w#)
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
