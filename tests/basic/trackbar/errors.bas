' Track bars: the checks and their texts, nil from failed setters, the
' error state that only a successful call clears, strerror, event names
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION state$()
  RETURN str$(trackbar_error()) + " [" + trackbar_errormsg$() + "]"
ENDFUNCTION

w# = form#("bars", 400, 300)
nil# = pointer#(0)
t# = trackbar#(w#)
p# = progressbar#(w#)
f# = trackbar#(w#)
x = trackbar_free(f#)
PRINTLN trackbar_x(nil#); " "; state$()
PRINTLN trackbar_strerror$(trackbar_error()); " "; state$()
PRINTLN trackbar_value(t#); " "; state$()
PRINTLN trackbar_frequency(p#); " "; state$()
PRINTLN trackbar_isfocused(f#); " "; state$()
PRINTLN "[" + trackbar_onchange$(nil#) + "] " + state$()
PRINTLN same(trackbar_value#(nil#, 1), nil#); " "; state$()
PRINTLN same(trackbar_frequency#(p#, 1), nil#); " "; state$()
PRINTLN same(trackbar_setfocus#(f#), nil#); " "; state$()
PRINTLN same(trackbar_ontracking#(f#, "x"), nil#); " "; state$()
PRINTLN same(trackbar_canfocus#(t#, 1), t#); " "; state$()
PRINTLN same(trackbar#(nil#), nil#); " "; state$()
PRINTLN same(trackbar#(f#, 1, 2, 3, 4), nil#); " "; state$()
PRINTLN same(trackbar_parent#(t#), w#); " "; state$()
PRINTLN same(trackbar_resetfocus#(t#), t#); " "; state$()
PRINTLN "free "; trackbar_free(f#); " "; state$()
PRINTLN "clear "; trackbar_clearerror(); " "; state$()
PRINTLN trackbar_strerror$(0); " / "; trackbar_strerror$(1); " / "; trackbar_strerror$(2.9); " / "; trackbar_strerror$(3)
PRINTLN trackbar_strerror$(4); " / "; trackbar_strerror$(5); " / "; trackbar_strerror$(6); " / "; trackbar_strerror$(-1)
' all eighteen names, kept as given, then cleared
x# = trackbar_onchange#(t#, "Slide")
x# = trackbar_ontracking#(t#, "Tracking")
x# = trackbar_onclick#(t#, "Click")
x# = trackbar_ondblclick#(t#, "DblClick")
x# = trackbar_onenter#(t#, "Enter")
x# = trackbar_onexit#(t#, "Exit")
x# = trackbar_onkeydown#(t#, "KeyDown")
x# = trackbar_onkeyup#(t#, "KeyUp")
x# = trackbar_onmousedown#(t#, "MouseDown")
x# = trackbar_onmouseup#(t#, "MouseUp")
x# = trackbar_onmousemove#(t#, "MouseMove")
x# = trackbar_onmouseenter#(t#, "MouseEnter")
x# = trackbar_onmouseleave#(t#, "MouseLeave")
x# = trackbar_onresize#(t#, "Resize")
x# = trackbar_ondragenter#(t#, "DragEnter")
x# = trackbar_ondragover#(t#, "CheckDrop")
x# = trackbar_ondragdrop#(t#, "DragDrop")
x# = trackbar_ondragleave#(t#, "DragLeave")
PRINT trackbar_onchange$(t#); " "; trackbar_ontracking$(t#); " "; trackbar_onclick$(t#); " "; trackbar_ondblclick$(t#); " "
PRINT trackbar_onenter$(t#); " "; trackbar_onexit$(t#); " "; trackbar_onkeydown$(t#); " "; trackbar_onkeyup$(t#); " "
PRINT trackbar_onmousedown$(t#); " "; trackbar_onmouseup$(t#); " "; trackbar_onmousemove$(t#); " "; trackbar_onmouseenter$(t#); " "
PRINTLN trackbar_onmouseleave$(t#); " "; trackbar_onresize$(t#); " "; trackbar_ondragenter$(t#); " "; trackbar_ondragover$(t#); " "; trackbar_ondragdrop$(t#); " "; trackbar_ondragleave$(t#)
PRINTLN same(trackbar_clearcallbacks#(t#), t#); " "; state$()
PRINT "["; trackbar_onchange$(t#); trackbar_ontracking$(t#); trackbar_onclick$(t#); trackbar_ondblclick$(t#)
PRINT trackbar_onenter$(t#); trackbar_onexit$(t#); trackbar_onkeydown$(t#); trackbar_onkeyup$(t#)
PRINT trackbar_onmousedown$(t#); trackbar_onmouseup$(t#); trackbar_onmousemove$(t#); trackbar_onmouseenter$(t#)
PRINTLN trackbar_onmouseleave$(t#); trackbar_onresize$(t#); trackbar_ondragenter$(t#); trackbar_ondragover$(t#); trackbar_ondragdrop$(t#); trackbar_ondragleave$(t#); "]"
