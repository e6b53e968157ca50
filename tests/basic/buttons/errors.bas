' Buttons: the handle checks (nil, another kind, freed) with their texts,
' the parent checks, what failed built-ins return, when the error clears,
' and the strerror texts
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION state$()
  RETURN str$(button_error()) + " [" + button_errormsg$() + "]"
ENDFUNCTION

w# = form#("buttons", 400, 300)
nil# = pointer#(0)
b# = button#(w#)
other# = label#(w#)
f# = button#(w#)
PRINTLN "free "; button_free(f#); " "; state$()
' getters: zero results, code 1 and the three texts
PRINTLN button_x(nil#); " "; state$()
PRINTLN button_width(other#); " "; state$()
PRINTLN button_height(f#); " "; state$()
PRINTLN "[" + button_text$(f#) + "] " + state$()
PRINTLN "[" + button_onclick$(nil#) + "] " + state$()
PRINTLN same(button_parent#(f#), nil#); " "; state$()
' a passed check clears the error
PRINTLN button_y(b#); " "; state$()
' setters and actions return the handle they were given, also on failure
PRINTLN same(button_x#(nil#, 5), nil#); " "; state$()
PRINTLN same(button_x#(f#, 5), f#); " "; state$()
PRINTLN same(button_text#(other#, "x"), other#); " "; state$()
PRINTLN same(button_setfocus#(f#), f#); " "; state$()
PRINTLN same(button_clearcallbacks#(f#), f#); " "; state$()
PRINTLN same(button_onclick#(f#, "Click"), f#); " "; state$()
PRINTLN same(button_fontsize#(f#, 3), f#); " "; state$()
PRINTLN same(button_modalresult#(nil#, 1), nil#); " "; state$()
' free: always 0
PRINTLN "free "; button_free(nil#); " "; state$()
PRINTLN "free "; button_free(f#); " "; state$()
PRINTLN "free "; button_free(other#); " "; state$()
' the error built-ins leave the state alone; clearerror clears it
PRINTLN button_strerror$(1); " "; state$()
PRINTLN "clear "; button_clearerror(); " "; state$()
' creators: a bad parent is code 2 and gives nil
t# = timer#()
PRINTLN same(button#(nil#), nil#); " "; state$()
PRINTLN same(button#(f#, "x"), nil#); " "; state$()
PRINTLN same(button#(t#, 0, 0, 10, 10), nil#); " "; state$()
PRINTLN same(button#(t#, "x", 0, 0, 10, 10), nil#); " "; state$()
' any GUI object can hold a button, a control or another button
c# = button#(other#, "in a label")
PRINTLN same(button_parent#(c#), other#); " "; state$()
c2# = button#(c#)
PRINTLN same(button_parent#(c2#), c#); " "; state$()
x# = timer_free#(t#)
' parent setter: the handle first (code 1), then the new parent (code 2)
PRINTLN same(button_parent#(b#, nil#), b#); " "; state$()
PRINTLN same(button_parent#(b#, f#), b#); " "; state$()
PRINTLN same(button_parent#(nil#, w#), nil#); " "; state$()
PRINTLN same(button_parent#(b#), w#); " "; state$()
' strerror: the code truncated toward zero
PRINTLN button_strerror$(0); " / "; button_strerror$(1); " / "; button_strerror$(2); " / "; button_strerror$(3)
PRINTLN button_strerror$(4); " / "; button_strerror$(5); " / "; button_strerror$(-1); " / "; button_strerror$(2.9)
PRINTLN button_strerror$(-0.5); " / "; button_strerror$(sqr(-1))
' event names: kept as given, cleared all at once
x# = button_onclick#(b#, "OnOK")
x# = button_onkeydown#(b#, "Key_Down")
x# = button_ondragleave#(b#, "Gone")
PRINTLN button_onclick$(b#); " "; button_onkeydown$(b#); " "; button_ondragleave$(b#)
x# = button_onresize#(b#, "NoSuchFunction")
x# = button_width#(b#, 33)
PRINTLN "no function, nothing happens"
PRINTLN same(button_clearcallbacks#(b#), b#); " "; state$()
PRINT "["; button_onclick$(b#); button_onenter$(b#); button_onexit$(b#); button_onkeydown$(b#); button_onkeyup$(b#)
PRINT button_onmousedown$(b#); button_onmouseup$(b#); button_onmousemove$(b#); button_onmouseenter$(b#)
PRINT button_onmouseleave$(b#); button_onresize$(b#); button_ondragenter$(b#); button_ondragover$(b#)
PRINTLN button_ondragdrop$(b#); button_ondragleave$(b#); "]"
