' Speed buttons: the handle checks (nil, another kind, freed) with their
' texts, the parent checks, setters that return their handle also on
' failure, a passed check clearing the error, the strerror texts, event
' names kept as given and cleared all at once, and resize events of
' bounds set field by field
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION state$()
  RETURN str$(speedbutton_error()) + " [" + speedbutton_errormsg$() + "]"
ENDFUNCTION
FUNCTION OnSize(b#)
  PRINTLN "resize "; speedbutton_x(b#); ","; speedbutton_y(b#); " "; speedbutton_width(b#); " x "; speedbutton_height(b#)
ENDFUNCTION

w# = form#("speed buttons", 400, 300)
nil# = pointer#(0)
b# = speedbutton#(w#)
other# = button#(w#)
f# = speedbutton#(w#)
PRINTLN "free "; speedbutton_free(f#); " "; state$()
PRINTLN speedbutton_x(nil#); " "; state$()
PRINTLN speedbutton_down(other#); " "; state$()
PRINTLN speedbutton_groupindex(f#); " "; state$()
PRINTLN "[" + speedbutton_text$(f#) + "] " + state$()
PRINTLN "[" + speedbutton_onclick$(nil#) + "] " + state$()
PRINTLN speedbutton_y(b#); " "; state$()
PRINTLN same(speedbutton_down#(nil#, 1), nil#); " "; state$()
PRINTLN same(speedbutton_stayspressed#(f#, 1), f#); " "; state$()
PRINTLN same(speedbutton_groupindex#(other#, 2), other#); " "; state$()
PRINTLN same(speedbutton_clearcallbacks#(f#), f#); " "; state$()
PRINTLN "free "; speedbutton_free(nil#); " "; state$()
PRINTLN "free "; speedbutton_free(other#); " "; state$()
PRINTLN speedbutton_strerror$(1); " "; state$()
PRINTLN "clear "; speedbutton_clearerror(); " "; state$()
' creators: a bad parent is code 2 and gives nil
t# = timer#()
PRINTLN same(speedbutton#(nil#), nil#); " "; state$()
PRINTLN same(speedbutton#(f#, "x"), nil#); " "; state$()
PRINTLN same(speedbutton#(t#, 0, 0, 10, 10), nil#); " "; state$()
PRINTLN same(speedbutton#(t#, "x", 0, 0, 10, 10), nil#); " "; state$()
x# = timer_free#(t#)
PRINTLN same(speedbutton_parent#(b#, nil#), b#); " "; state$()
PRINTLN same(speedbutton_parent#(nil#, w#), nil#); " "; state$()
' strerror: the code truncated toward zero
PRINTLN speedbutton_strerror$(0); " / "; speedbutton_strerror$(1); " / "; speedbutton_strerror$(2); " / "; speedbutton_strerror$(3)
PRINTLN speedbutton_strerror$(4); " / "; speedbutton_strerror$(5); " / "; speedbutton_strerror$(-1); " / "; speedbutton_strerror$(2.9); " / "; speedbutton_strerror$(-0.5)
' event names: kept as given; a resize calls the lowered key
x# = speedbutton_onresize#(b#, "ONSIZE")
PRINTLN speedbutton_onresize$(b#)
x# = speedbutton_bounds#(b#, 10, 20, 100, 30)
PRINTLN "(bounds: x, y, width, height one after the other)"
x# = speedbutton_bounds#(b#, 1, 2, 100, 30)
PRINTLN "(a move is no resize)"
x# = speedbutton_onclick#(b#, "Click")
x# = speedbutton_onmousedown#(b#, "a")
x# = speedbutton_onmouseup#(b#, "b")
x# = speedbutton_onmousemove#(b#, "c")
x# = speedbutton_onmouseenter#(b#, "d")
x# = speedbutton_onmouseleave#(b#, "e")
x# = speedbutton_ondragenter#(b#, "f")
x# = speedbutton_ondragover#(b#, "g")
x# = speedbutton_ondragdrop#(b#, "h")
x# = speedbutton_ondragleave#(b#, "i")
PRINT speedbutton_onclick$(b#); speedbutton_onmousedown$(b#); speedbutton_onmouseup$(b#); speedbutton_onmousemove$(b#); speedbutton_onmouseenter$(b#)
PRINTLN speedbutton_onmouseleave$(b#); speedbutton_onresize$(b#); speedbutton_ondragenter$(b#); speedbutton_ondragover$(b#); speedbutton_ondragdrop$(b#); speedbutton_ondragleave$(b#)
PRINTLN same(speedbutton_clearcallbacks#(b#), b#); " "; state$()
PRINT "["; speedbutton_onclick$(b#); speedbutton_onmousedown$(b#); speedbutton_onmouseup$(b#); speedbutton_onmousemove$(b#); speedbutton_onmouseenter$(b#)
PRINTLN speedbutton_onmouseleave$(b#); speedbutton_onresize$(b#); speedbutton_ondragenter$(b#); speedbutton_ondragover$(b#); speedbutton_ondragdrop$(b#); speedbutton_ondragleave$(b#); "]"
x# = speedbutton_width#(b#, 50)
PRINTLN "(no function, nothing happens)"
