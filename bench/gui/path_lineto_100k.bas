' 100,000 points of a plot added to one path one by one, then the path
' shown once on its window
n = 100000
IF environ$("BENCH_SMOKE") <> "" THEN n = 100
w# = form#("bench", 400, 300)
t = now()
p# = path#(w#, 0, 0, 400, 300)
x# = path_moveto#(p#, 0, 150)
FOR i = 1 TO n
  x# = path_lineto#(p#, i, 150 + 100 * sin(i / 500))
NEXT
x = form_show(w#)
PRINTLN path_pointcount(p#)
x = form_free(w#)
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
