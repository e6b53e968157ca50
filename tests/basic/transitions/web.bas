' Transition targets from http: the body is decoded whatever the status;
' the address is told by its start, in any case, and is never trimmed
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION

w# = form#()
c# = rectangle#(w#, 20, 20, 100, 60)
f# = fadetrans#(c#)
sw# = swipetrans#(c#)
base$ = "@HTTP_BASE@"
PRINTLN same(fadetrans_loadtarget#(f#, base$ + "/pic.png"), f#); " "; fadetrans_error()
PRINTLN same(swipetrans_loadtarget#(sw#, base$ + "/error-with-picture"), sw#); " "; swipetrans_error()
PRINTLN same(fadetrans_loadtarget#(f#, "HTTP" + mid$(base$, 4) + "/pic"), f#); " "; fadetrans_error()
PRINTLN number(fadetrans_loadtarget#(f#, base$ + "/gone.png")); " "; fadetrans_error(); " "; fadetrans_errormsg$()
PRINTLN number(swipetrans_loadtarget#(sw#, base$ + "/page")); " "; swipetrans_error(); " "; swipetrans_errormsg$()
PRINTLN number(fadetrans_loadtarget#(f#, "http://127.0.0.1:1/none.png")); " "; fadetrans_error(); " "; fadetrans_errormsg$()
PRINTLN number(fadetrans_loadtarget#(f#, " " + base$ + "/pic.png")); " "; fadetrans_error(); " "; fadetrans_errormsg$()
PRINTLN number(fadetrans_loadtarget#(f#, "ftp://127.0.0.1/x.png")); " "; fadetrans_error(); " "; fadetrans_errormsg$()
