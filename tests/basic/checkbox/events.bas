' Check box events a program causes itself: the change event of the
' setter (once per actual change), a change inside another event function
' (state changed, event dropped), all names cleared, a failing setter's
' colour, and a box freed by its own change function
FUNCTION Changed(c#)
  PRINTLN "change "; checkbox_text$(c#); " -> "; checkbox_ischecked(c#)
ENDFUNCTION
FUNCTION Nested(c#)
  PRINTLN "outer "; checkbox_text$(c#)
  x# = checkbox_ischecked#(two#, 1)
  PRINTLN "inner two checked "; checkbox_ischecked(two#)
ENDFUNCTION
FUNCTION FreeMe(c#)
  PRINTLN "free "; checkbox_free(c#); " "; checkbox_error()
ENDFUNCTION

w# = form#("check boxes", 400, 300)
one# = checkbox#(w#, "one", 0, 0, 120, 22)
two# = checkbox#(w#, "two", 0, 30, 120, 22)
x# = checkbox_onchange#(one#, "CHANGED")
x# = checkbox_onchange#(two#, "Changed")
PRINTLN checkbox_onchange$(one#)
x# = checkbox_ischecked#(one#, 1)
x# = checkbox_ischecked#(one#, 1)
PRINTLN "(same state: no event)"
x# = checkbox_ischecked#(one#, 0.4)
PRINTLN "(0.4 is checked too: no event)"
x# = checkbox_ischecked#(one#, 0)
' a change function for another event: the nested change is dropped
x# = checkbox_onresize#(one#, "Nested")
x# = checkbox_width#(one#, 150)
PRINTLN "two "; checkbox_ischecked(two#)
x# = checkbox_ischecked#(two#, 0)
' every name cleared: no change event any more
x# = checkbox_onclick#(two#, "a")
x# = checkbox_ondblclick#(two#, "b")
x# = checkbox_onkeydown#(two#, "c")
x# = checkbox_ondragleave#(two#, "d")
PRINTLN same(checkbox_clearcallbacks#(two#), two#); " "; checkbox_error()
PRINT "["; checkbox_onchange$(two#); checkbox_onclick$(two#); checkbox_ondblclick$(two#); checkbox_onenter$(two#); checkbox_onexit$(two#)
PRINT checkbox_onkeydown$(two#); checkbox_onkeyup$(two#); checkbox_onmousedown$(two#); checkbox_onmouseup$(two#); checkbox_onmousemove$(two#)
PRINT checkbox_onmouseenter$(two#); checkbox_onmouseleave$(two#); checkbox_onresize$(two#); checkbox_ondragenter$(two#)
PRINTLN checkbox_ondragover$(two#); checkbox_ondragdrop$(two#); checkbox_ondragleave$(two#); "]"
x# = checkbox_ischecked#(two#, 1)
PRINTLN "two "; checkbox_ischecked(two#); " silently"
' a box freed by its own change function: the setter still returns it
x# = checkbox_onchange#(one#, "FreeMe")
r# = checkbox_ischecked#(one#, 1)
PRINTLN "after "; same(r#, one#); " "; checkbox_ischecked(one#); " "; checkbox_error(); " "; checkbox_errormsg$()
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
