' a string grid of two columns grown by 100,000 rows one by one, each row's
' cells written, then freed with its window
n = 100000
IF environ$("BENCH_SMOKE") <> "" THEN n = 100
w# = form#("bench", 400, 300)
t = now()
g# = stringgrid#(w#, 0, 0, 400, 300)
c# = stringgrid_addcolumn#(g#, "Name", 0, 100)
c# = stringgrid_addcolumn#(g#, "Value", 0, 100)
FOR r = 0 TO n - 1
  x = stringgrid_insertrow(g#, r)
  x# = stringgrid_cell#(g#, 0, r, "Row " + str$(r))
  x# = stringgrid_cell#(g#, 1, r, str$(r * 2))
NEXT
PRINTLN stringgrid_rowcount(g#)
x = form_free(w#)
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
