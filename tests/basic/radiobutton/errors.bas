' Radio buttons: the handle and parent checks with their texts, failed
' setters give nil, the error stays until a built-in succeeds, platform
' failures are code 1 with their message, and the strerror texts
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION state$()
  RETURN str$(radiobutton_error()) + " [" + radiobutton_errormsg$() + "]"
ENDFUNCTION

w# = form#("radio buttons", 400, 300)
nil# = pointer#(0)
b# = radiobutton#(w#, "b")
other# = checkbox#(w#)
f# = radiobutton#(w#)
PRINTLN "free "; radiobutton_free(f#); " "; state$()
PRINTLN radiobutton_x(nil#); " "; state$()
PRINTLN radiobutton_ischecked(other#); " "; state$()
PRINTLN "[" + radiobutton_groupname$(f#) + "] " + state$()
PRINTLN same(radiobutton_text#(f#, "x"), nil#); " "; state$()
PRINTLN same(radiobutton_groupname#(other#, "x"), nil#); " "; state$()
PRINTLN same(radiobutton_ischecked#(nil#, 1), nil#); " "; state$()
' sticky: the error built-ins leave it; success clears it
PRINTLN radiobutton_strerror$(3); " "; state$()
PRINTLN "[" + radiobutton_groupname$(b#) + "] " + state$()
PRINTLN "free "; radiobutton_free(nil#); " "; state$()
' creators
t# = timer#()
PRINTLN same(radiobutton#(nil#), nil#); " "; state$()
PRINTLN same(radiobutton#(f#, "x"), nil#); " "; state$()
PRINTLN same(radiobutton#(t#, 0, 0, 10, 10), nil#); " "; state$()
x# = timer_free#(t#)
c# = radiobutton#(b#, "in a radio button")
PRINTLN same(radiobutton_parent#(c#), b#); " "; state$()
' a move into its own child fails in the platform: code 1 and its message
PRINTLN same(radiobutton_parent#(b#, c#), nil#); " "; state$()
PRINTLN same(radiobutton_parent#(b#), w#)
PRINTLN same(radiobutton_parent#(b#, nil#), nil#); " "; state$()
PRINTLN same(radiobutton_parent#(c#, w#), c#); " "; state$()
PRINTLN "clear "; radiobutton_clearerror(); " "; state$()
' strerror: the code rounded to the nearest, halves to the even one
PRINTLN radiobutton_strerror$(0); " / "; radiobutton_strerror$(1); " / "; radiobutton_strerror$(2); " / "; radiobutton_strerror$(3)
PRINTLN radiobutton_strerror$(4.5); " / "; radiobutton_strerror$(5); " / "; radiobutton_strerror$(7); " / "; radiobutton_strerror$(-1)
PRINTLN radiobutton_strerror$(2.5); " / "; radiobutton_strerror$(3.5); " / "; radiobutton_strerror$(sqr(-1))
' event names: kept as given, all seventeen cleared at once
x# = radiobutton_onchange#(b#, "OnPick")
x# = radiobutton_ondblclick#(b#, "Twice")
x# = radiobutton_onmousemove#(b#, "Moved")
PRINTLN radiobutton_onchange$(b#); " "; radiobutton_ondblclick$(b#); " "; radiobutton_onmousemove$(b#)
PRINTLN same(radiobutton_clearcallbacks#(b#), b#); " "; state$()
PRINT "["; radiobutton_onchange$(b#); radiobutton_onclick$(b#); radiobutton_ondblclick$(b#); radiobutton_onenter$(b#); radiobutton_onexit$(b#)
PRINT radiobutton_onkeydown$(b#); radiobutton_onkeyup$(b#); radiobutton_onmousedown$(b#); radiobutton_onmouseup$(b#); radiobutton_onmousemove$(b#)
PRINT radiobutton_onmouseenter$(b#); radiobutton_onmouseleave$(b#); radiobutton_onresize$(b#); radiobutton_ondragenter$(b#)
PRINTLN radiobutton_ondragover$(b#); radiobutton_ondragdrop$(b#); radiobutton_ondragleave$(b#); "]"
