' String grid rows: insert, delete, move, swap, clear and copy over all
' columns, the two selection sorts, and their index errors
FUNCTION Dump$(g#) LOCAL r, s$
  s$ = ""
  FOR r = 0 TO stringgrid_rowcount(g#) - 1
    s$ = s$ + stringgrid_cell$(g#, 0, r) + "/" + stringgrid_cell$(g#, 1, r) + " "
  NEXT
  RETURN s$
ENDFUNCTION
FUNCTION Fill(g#, a$, b$, c$)
  x# = stringgrid_rowcount#(g#, 3)
  x# = stringgrid_cell#(g#, 0, 0, a$)
  x# = stringgrid_cell#(g#, 0, 1, b$)
  x# = stringgrid_cell#(g#, 0, 2, c$)
  x# = stringgrid_cell#(g#, 1, 0, "0")
  x# = stringgrid_cell#(g#, 1, 1, "1")
  x# = stringgrid_cell#(g#, 1, 2, "2")
ENDFUNCTION

w# = form#()
g# = stringgrid#(w#)
x# = stringgrid_addcolumn#(g#, "Key", 0, 80)
x# = stringgrid_addcolumn#(g#, "Row", 0, 40)
x = Fill(g#, "A", "B", "C")
PRINTLN stringgrid_moverow(g#, 0, 2); " "; Dump$(g#)
x = Fill(g#, "A", "B", "C")
PRINTLN stringgrid_moverow(g#, 2, 0); " "; Dump$(g#)
PRINTLN stringgrid_moverow(g#, 1, 1); " "; Dump$(g#)
PRINTLN stringgrid_swaprows(g#, 0, 2); " "; Dump$(g#)
PRINTLN stringgrid_copyrow(g#, 0, 1); " "; Dump$(g#)
PRINTLN stringgrid_clearrow(g#, 1); " "; Dump$(g#)
' insert clamps: before row 0, after the last
PRINTLN stringgrid_insertrow(g#, -5); stringgrid_insertrow(g#, 99); " "; stringgrid_error(); " "; Dump$(g#)
PRINTLN stringgrid_deleterow(g#, 0); " "; stringgrid_rowcount(g#); " "; Dump$(g#)
' invalid rows: code 5 and nothing changes
PRINTLN stringgrid_deleterow(g#, 4); " "; stringgrid_error(); " "; stringgrid_errormsg$()
PRINTLN stringgrid_moverow(g#, 0, 4); stringgrid_swaprows(g#, -1, 0); stringgrid_clearrow(g#, 9); stringgrid_copyrow(g#, 7, 0); " "; stringgrid_error(); " "; Dump$(g#)

' text sort: a-z folded to A-Z; equal keys may change places
x = Fill(g#, "b", "B", "a")
PRINTLN stringgrid_sort(g#, 0, 0); " "; Dump$(g#)
x = Fill(g#, "b", "B", "a")
PRINTLN stringgrid_sort(g#, 0, 1); " "; Dump$(g#)
x = Fill(g#, "_", "Z", "abc")
PRINTLN stringgrid_sort(g#, 0, 0); " "; Dump$(g#)
' numeric sort: non-numbers count as 0; any third argument but 0 is descending
x = Fill(g#, "10", "9", "x")
PRINTLN stringgrid_sortnum(g#, 0, 0); " "; Dump$(g#)
PRINTLN stringgrid_sortnum(g#, 0, -0.5); " "; Dump$(g#)
PRINTLN stringgrid_sort(g#, 2, 0); " "; stringgrid_error(); " "; stringgrid_errormsg$()
PRINTLN stringgrid_sortnum(g#, -1, 0); " "; stringgrid_errormsg$(); " "; Dump$(g#)
' clearing rows keeps the columns
PRINTLN stringgrid_clearrows(g#); " "; stringgrid_rowcount(g#); " "; stringgrid_colcount(g#)
PRINTLN stringgrid_sort(g#, 0, 0); " "; stringgrid_error()
