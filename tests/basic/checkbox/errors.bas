' Check boxes: the handle and parent checks with their texts, failed
' setters give nil, the error stays until a built-in succeeds (a passed
' check alone clears nothing), platform failures pass silently, and the
' strerror texts by the code rounded half to even
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION state$()
  RETURN str$(checkbox_error()) + " [" + checkbox_errormsg$() + "]"
ENDFUNCTION

w# = form#("check boxes", 400, 300)
nil# = pointer#(0)
b# = checkbox#(w#, "b")
other# = label#(w#)
f# = checkbox#(w#)
PRINTLN "free "; checkbox_free(f#); " "; state$()
' getters: zero results and the three texts
PRINTLN checkbox_x(nil#); " "; state$()
PRINTLN checkbox_ischecked(other#); " "; state$()
PRINTLN checkbox_height(f#); " "; state$()
PRINTLN "[" + checkbox_text$(f#) + "] " + state$()
PRINTLN "[" + checkbox_onchange$(nil#) + "] " + state$()
PRINTLN same(checkbox_parent#(f#), nil#); " "; state$()
' setters and actions give nil
PRINTLN same(checkbox_x#(f#, 5), nil#); " "; state$()
PRINTLN same(checkbox_ischecked#(other#, 1), nil#); " "; state$()
PRINTLN same(checkbox_setfocus#(nil#), nil#); " "; state$()
PRINTLN same(checkbox_clearcallbacks#(f#), nil#); " "; state$()
PRINTLN same(checkbox_onchange#(f#, "Change"), nil#); " "; state$()
' the error stays through the error built-ins until a built-in succeeds,
' a getter too
PRINTLN checkbox_strerror$(1); " "; state$()
PRINTLN same(checkbox_x#(b#, 7), b#); " "; state$()
x# = checkbox_x#(f#, 1)
PRINTLN "[" + checkbox_text$(b#) + "] " + state$()
PRINTLN "free "; checkbox_free(nil#); " "; state$()
PRINTLN "free "; checkbox_free(other#); " "; state$()
PRINTLN "clear "; checkbox_clearerror(); " "; state$()
' creators: a bad parent is code 2 and gives nil
t# = timer#()
PRINTLN same(checkbox#(nil#), nil#); " "; state$()
PRINTLN same(checkbox#(f#, "x"), nil#); " "; state$()
PRINTLN same(checkbox#(t#, 0, 0, 10, 10), nil#); " "; state$()
PRINTLN same(checkbox#(t#, "x", 0, 0, 10, 10), nil#); " "; state$()
x# = timer_free#(t#)
' a window, a label or another check box holds a check box
c# = checkbox#(other#, "in a label")
PRINTLN same(checkbox_parent#(c#), other#); " "; state$()
c2# = checkbox#(c#)
PRINTLN same(checkbox_parent#(c2#), c#); " "; state$()
' the parent setter: the handle first (code 1), then the new parent (code 2)
PRINTLN same(checkbox_parent#(b#, nil#), nil#); " "; state$()
PRINTLN same(checkbox_parent#(b#, f#), nil#); " "; state$()
PRINTLN same(checkbox_parent#(nil#, w#), nil#); " "; state$()
' a move into its own child fails in the platform: nil, and the error as
' it was, though the handle check passed
x# = checkbox_x#(f#, 1)
PRINTLN same(checkbox_parent#(c#, c2#), nil#); " "; state$()
PRINTLN same(checkbox_parent#(c#), other#); " "; state$()
PRINTLN same(checkbox_parent#(c#, w#), c#); " "; state$()
PRINTLN same(checkbox_parent#(c#), w#)
' strerror: the code rounded to the nearest, halves to the even one
PRINTLN checkbox_strerror$(0); " / "; checkbox_strerror$(1); " / "; checkbox_strerror$(2); " / "; checkbox_strerror$(3)
PRINTLN checkbox_strerror$(4); " / "; checkbox_strerror$(5); " / "; checkbox_strerror$(6); " / "; checkbox_strerror$(-1)
PRINTLN checkbox_strerror$(2.5); " / "; checkbox_strerror$(3.5); " / "; checkbox_strerror$(0.5); " / "; checkbox_strerror$(4.6)
PRINTLN checkbox_strerror$(sqr(-1))
