' Millions of empty rows cost little: only filled cells count toward the
' grid's cap. Whatever would pass the row cap is refused with the file
' error's code and a message naming the cap, and nothing changes.
w# = form#()
g# = stringgrid#(w#, 0, 0, 300, 200)
c# = stringgrid_addcolumn#(g#, "A", 0, 100)
x# = stringgrid_rowcount#(g#, 5000000)
PRINTLN stringgrid_rowcount(g#); " ["; stringgrid_error(); "]"
x# = stringgrid_cell#(g#, 0, 4999999, "last")
x = stringgrid_insertrow(g#, 0)
PRINTLN stringgrid_cell$(g#, 0, 5000000); " "; stringgrid_rowcount(g#); " "; stringgrid_scrolltorow(g#, 5000000); " "; stringgrid_row(g#)
x# = stringgrid_rowcount#(g#, 20000000)
PRINTLN "["; stringgrid_error(); "] "; stringgrid_errormsg$(); " "; stringgrid_rowcount(g#)
x = stringgrid_insertrow(g#, 0)
' 2^24 + 1 lines: a row more than a grid holds
t$ = chr$(10)
FOR i = 1 TO 24
  t$ = t$ + t$
NEXT
t$ = t$ + "x"
PRINTLN stringgrid_fromcsv(g#, t$, ",", 0); " ["; stringgrid_error(); "] "; stringgrid_errormsg$()
PRINTLN stringgrid_rowcount(g#); " "; stringgrid_cell$(g#, 0, 5000001)
PRINTLN stringgrid_clearrows(g#); " "; stringgrid_rowcount(g#)
