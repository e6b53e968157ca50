' String grids: creators and defaults, the nine column classes, cells as
' text, checks, numbers and progress, options, popup columns, selection,
' control properties, events, and the errors with their texts
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION MaySelect(g#, c, r)
  PRINTLN "may select "; c; " "; r
  IF r = 1 THEN
    RETURN 0
  ENDIF
  RETURN 1
ENDFUNCTION
FUNCTION Changed(g#)
  PRINTLN "changed to "; stringgrid_col(g#); " "; stringgrid_row(g#)
ENDFUNCTION
FUNCTION Resized(g#)
  PRINTLN "resized "; stringgrid_width(g#)
ENDFUNCTION

w# = form#("Grid")
nil# = pointer#(0)
g# = stringgrid#(w#)
PRINTLN stringgrid_x(g#); " "; stringgrid_y(g#); " "; stringgrid_width(g#); " "; stringgrid_height(g#); " rows "; stringgrid_rowcount(g#); " cols "; stringgrid_colcount(g#)
PRINTLN "col "; stringgrid_col(g#); " row "; stringgrid_row(g#); " rowheight "; stringgrid_rowheight(g#)
PRINTLN "options "; stringgrid_showhdr(g#); stringgrid_editing(g#); stringgrid_altcolors(g#); stringgrid_colresize(g#); stringgrid_rowselect(g#)
PRINTLN "visible "; stringgrid_visible(g#); " enabled "; stringgrid_enabled(g#); " opacity "; stringgrid_opacity(g#); " align "; stringgrid_align(g#); " tag "; stringgrid_tag(g#); " parent "; same(stringgrid_parent#(g#), w#)
h# = stringgrid#(w#, 10.5, 20, 150, 80.1)
PRINTLN stringgrid_x(h#); " "; stringgrid_y(h#); " "; stringgrid_width(h#); " "; stringgrid_height(h#); " "; classname$(h#)
' an empty grid has no cell
PRINTLN "["; stringgrid_cell$(g#, 0, 0); "] "; stringgrid_error(); " "; stringgrid_errormsg$()

' the nine column classes; others are refused
FOR t = 0 TO 8
  c# = stringgrid_addcolumn#(g#, "C" + str$(t), t, 40 + t)
  PRINT stringgrid_columntype(g#, t); classname$(c#); " "
NEXT
PRINTLN
c# = stringgrid_addcolumn#(g#, "bad", 9, 10)
PRINTLN same(c#, nil#); " "; stringgrid_error(); " "; stringgrid_errormsg$(); " "; stringgrid_colcount(g#)
c# = stringgrid_addcolumn#(g#, "bad", -1, 10)
PRINTLN same(c#, nil#); " "; stringgrid_colcount(g#)
c# = stringgrid_column#(g#, 2)
PRINTLN classname$(c#); " "; same(stringgrid_column#(g#, 9), nil#); " "; stringgrid_errormsg$()
PRINTLN stringgrid_columntype(g#, 12); " "; stringgrid_columntype(nil#, 0); " "; stringgrid_error()

' column properties
x# = stringgrid_columnheader#(g#, 0, "Name")
x# = stringgrid_columnwidth#(g#, 0, 100.1)
PRINTLN stringgrid_columnheader$(g#, 0); " "; stringgrid_columnwidth(g#, 0); " "; stringgrid_columnvisible(g#, 0); " "; stringgrid_columnreadonly(g#, 0); " "; stringgrid_columnalign(g#, 0)
x# = stringgrid_columnvisible#(g#, 4, 0)
x# = stringgrid_columnreadonly#(g#, 4, 0.5)
x# = stringgrid_columnalign#(g#, 4, 2.7)
PRINTLN stringgrid_columnvisible(g#, 4); " "; stringgrid_columnreadonly(g#, 4); " "; stringgrid_columnalign(g#, 4)
x# = stringgrid_columnalign#(g#, 4, 7)
PRINTLN stringgrid_columnalign(g#, 4)
PRINTLN same(stringgrid_columnheader#(g#, 9, "x"), g#); " "; stringgrid_error(); " "; stringgrid_errormsg$()

' cells: text, check, number, progress
x# = stringgrid_rowcount#(g#, 3)
x# = stringgrid_rowcount#(g#, -1)
PRINTLN "rows "; stringgrid_rowcount(g#)
x# = stringgrid_cell#(g#, 0, 0, "Yes")
x# = stringgrid_cell#(g#, 0, 1, " yes")
x# = stringgrid_cell#(g#, 0, 2, "TRUE")
PRINTLN stringgrid_cellcheck(g#, 0, 0); stringgrid_cellcheck(g#, 0, 1); stringgrid_cellcheck(g#, 0, 2)
x# = stringgrid_cellcheck#(g#, 1, 0, 1)
x# = stringgrid_cellcheck#(g#, 1, 1, 0)
PRINTLN stringgrid_cell$(g#, 1, 0); " "; stringgrid_cell$(g#, 1, 1); " "; stringgrid_cellcheck(g#, 1, 0)
x# = stringgrid_cellnum#(g#, 2, 0, 3.25)
x# = stringgrid_cellnum#(g#, 2, 1, 1E20)
x# = stringgrid_cellnum#(g#, 2, 2, -0.00001)
PRINTLN stringgrid_cell$(g#, 2, 0); " "; stringgrid_cell$(g#, 2, 1); " "; stringgrid_cell$(g#, 2, 2); " "; stringgrid_cellnum(g#, 2, 0); " "; stringgrid_cellnum(g#, 0, 0)
x# = stringgrid_cellprogress#(g#, 7, 0, 150)
x# = stringgrid_cellprogress#(g#, 7, 1, -3)
x# = stringgrid_cellprogress#(g#, 7, 2, 42.5)
PRINTLN stringgrid_cell$(g#, 7, 0); " "; stringgrid_cell$(g#, 7, 1); " "; stringgrid_cellprogress(g#, 7, 2)
PRINTLN "["; stringgrid_cell$(g#, 9, 0); "] "; stringgrid_error(); " "; stringgrid_errormsg$()
PRINTLN same(stringgrid_cell#(g#, 0, -1, "x"), g#); " "; stringgrid_error(); " "; stringgrid_cellnum(g#, 0, 3); " "; stringgrid_error()
x# = stringgrid_rowheight#(g#, 30.5)
x# = stringgrid_rowheight#(g#, -2)
PRINTLN "rowheight "; stringgrid_rowheight(g#)

' options
x# = stringgrid_showhdr#(g#, 0)
x# = stringgrid_rowselect#(g#, 0.5)
x# = stringgrid_altcolors#(g#, 0)
PRINTLN "options "; stringgrid_showhdr(g#); stringgrid_editing(g#); stringgrid_altcolors(g#); stringgrid_colresize(g#); stringgrid_rowselect(g#)
x# = stringgrid_showhdr#(g#, 1)
x# = stringgrid_editing#(g#, 0)
x# = stringgrid_colresize#(g#, 0)
PRINTLN "options "; stringgrid_showhdr(g#); stringgrid_editing(g#); stringgrid_altcolors(g#); stringgrid_colresize(g#); stringgrid_rowselect(g#)

' popup columns
PRINTLN stringgrid_popupadd(g#, 6, "red"); stringgrid_popupadd(g#, 6, "green"); " "; stringgrid_popupcount(g#, 6)
PRINTLN stringgrid_popupclear(g#, 6); " "; stringgrid_popupcount(g#, 6)
PRINTLN stringgrid_popupadd(g#, 0, "x"); " "; stringgrid_error(); " "; stringgrid_errormsg$()
PRINTLN stringgrid_popupcount(g#, 20); " "; stringgrid_error(); " "; stringgrid_popupadd(g#, 20, "x")

' selection: every request asks the select-cell function
PRINTLN "select "; stringgrid_onselectcell$(g#); "|"; stringgrid_onselchanged$(g#)
x# = stringgrid_onselectcell#(g#, "MaySelect")
x# = stringgrid_onselchanged#(g#, "Changed")
PRINTLN stringgrid_onselectcell$(g#)
x# = stringgrid_selectcell#(g#, 2, 0)
x# = stringgrid_row#(g#, 1)
x# = stringgrid_row#(g#, 2)
x# = stringgrid_col#(g#, 3)
x# = stringgrid_col#(g#, 30)
x# = stringgrid_row#(g#, -4)
PRINTLN "at "; stringgrid_col(g#); " "; stringgrid_row(g#)
PRINTLN stringgrid_scrolltorow(g#, 7); " "; stringgrid_error(); " "; stringgrid_scrolltorow(g#, 0); " "; stringgrid_row(g#)
x# = stringgrid_onselectcell#(g#, "NoSuchFunction")
x# = stringgrid_selectcell#(g#, 0, 2)
PRINTLN "still "; stringgrid_col(g#); " "; stringgrid_row(g#)
x# = stringgrid_clearcallbacks#(g#)
PRINTLN "cleared ["; stringgrid_onselectcell$(g#); stringgrid_onselchanged$(g#); "]"
x# = stringgrid_selectcell#(g#, 1, 1)
PRINTLN "free to "; stringgrid_col(g#); " "; stringgrid_row(g#)

' the control
x# = stringgrid_onresize#(g#, "Resized")
x# = stringgrid_bounds#(g#, 1.5, 2, 250, 120)
PRINTLN stringgrid_x(g#); " "; stringgrid_y(g#); " "; stringgrid_width(g#); " "; stringgrid_height(g#)
x# = stringgrid_width#(g#, 260)
x# = stringgrid_onresize#(g#, "")
x# = stringgrid_align#(g#, 9)
PRINTLN "client "; stringgrid_align(g#); " "; stringgrid_x(g#); " "; stringgrid_y(g#); " "; stringgrid_width(g#) - form_clientwidth(w#)
x# = stringgrid_align#(g#, 5)
PRINTLN "align "; stringgrid_align(g#)
x# = stringgrid_visible#(g#, 0)
x# = stringgrid_enabled#(g#, 0)
x# = stringgrid_opacity#(g#, 0.3)
x# = stringgrid_tag#(g#, -2.9)
PRINTLN stringgrid_visible(g#); stringgrid_enabled(g#); " "; stringgrid_opacity(g#); " "; stringgrid_tag(g#); " "; stringgrid_focus(g#)
x# = stringgrid_parent#(h#, nil#)
PRINTLN stringgrid_error(); " "; stringgrid_errormsg$(); " "; same(stringgrid_parent#(h#), w#)
p# = form#("Other")
x# = stringgrid_parent#(h#, p#)
PRINTLN same(stringgrid_parent#(h#), p#)

' handles: nil, another kind, a freed grid
PRINTLN stringgrid_x(nil#); " "; stringgrid_error(); " "; stringgrid_errormsg$()
PRINTLN "["; stringgrid_cell$(w#, 0, 0); "] "; stringgrid_errormsg$()
PRINTLN "free "; stringgrid_free(h#); " "; stringgrid_error()
PRINTLN same(stringgrid_rowcount#(h#, 3), h#); " "; stringgrid_error(); " "; stringgrid_errormsg$()
PRINTLN stringgrid_free(h#); " "; stringgrid_errormsg$()
PRINTLN stringgrid_col(h#); " "; stringgrid_row(nil#); " ["; stringgrid_oncellclick$(h#); "]"
PRINTLN same(stringgrid#(nil#), nil#); " "; stringgrid_error(); " "; stringgrid_errormsg$()
PRINTLN same(stringgrid#(c#, 0, 0, 1, 1), nil#); " "; stringgrid_errormsg$()
PRINTLN stringgrid_strerror$(0); " / "; stringgrid_strerror$(1); " / "; stringgrid_strerror$(5.9); " / "; stringgrid_strerror$(10); " / "; stringgrid_strerror$(11); " / "; stringgrid_strerror$(-1)
PRINTLN stringgrid_clearerror(); " "; stringgrid_error(); " ["; stringgrid_errormsg$(); "]"
' deleting and clearing columns
PRINTLN stringgrid_deletecolumn(g#, 8); " "; stringgrid_colcount(g#); " "; stringgrid_deletecolumn(g#, 8); " "; stringgrid_errormsg$()
PRINTLN stringgrid_clearcolumns(g#); " "; stringgrid_colcount(g#); " "; stringgrid_rowcount(g#)
