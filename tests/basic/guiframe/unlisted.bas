' A string grid's column is a platform object in no family's live set:
' given to another family it is worded as a handle that names nothing (the
' third texts), while the grid itself is a live object of another kind
w# = form#()
g# = stringgrid#(w#)
col# = stringgrid_addcolumn#(g#, "A", 0, 40)
PRINTLN layout_x(col#); " "; layout_error(); " "; layout_errormsg$()
PRINTLN layout_x(g#); " "; layout_error(); " "; layout_errormsg$()
PRINTLN number(label#(col#, "x")); " "; label_error(); " "; label_errormsg$()
PRINTLN media_state(col#); " "; media_error(); " "; media_errormsg$()
PRINTLN media_state(g#); " "; media_error(); " "; media_errormsg$()
PRINTLN edit_text$(col#); "|"; edit_error(); " "; edit_errormsg$()
