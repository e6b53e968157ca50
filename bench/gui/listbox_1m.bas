' 1000000 list box entries added one by one, then freed with their window
n = 1000000
IF environ$("BENCH_SMOKE") <> "" THEN n = 1000
w# = form#("bench", 400, 300)
t = now()
l# = listbox#(w#, 0, 0, 400, 300)
FOR i = 1 TO n
  x = listbox_add(l#, "Entry " + str$(i))
NEXT
PRINTLN listbox_count(l#)
x = form_free(w#)
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
