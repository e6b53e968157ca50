' Progress bars: the handle and parent checks with their texts, setters
' that return nil when they fail, an error that clears only after a
' successful call, the strerror texts, event names and a freed bar
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION state$()
  RETURN str$(progressbar_error()) + " [" + progressbar_errormsg$() + "]"
ENDFUNCTION
FUNCTION OnSize(b#)
  PRINTLN "resize "; progressbar_width(b#); " x "; progressbar_height(b#)
ENDFUNCTION

w# = form#("bars", 400, 300)
nil# = pointer#(0)
b# = progressbar#(w#)
other# = trackbar#(w#)
f# = progressbar#(w#)
PRINTLN "free "; progressbar_free(f#); " "; state$()
' getters: zero results with code 1
PRINTLN progressbar_value(nil#); " "; state$()
PRINTLN progressbar_max(other#); " "; state$()
PRINTLN progressbar_orientation(f#); " "; state$()
PRINTLN "[" + progressbar_ondblclick$(f#) + "] " + state$()
PRINTLN same(progressbar_parent#(f#), nil#); " "; state$()
' the error built-ins leave the state alone
PRINTLN progressbar_strerror$(1); " "; state$()
' setters and actions give nil when their check fails
PRINTLN same(progressbar_value#(other#, 5), nil#); " "; state$()
PRINTLN same(progressbar_x#(f#, 5), nil#); " "; state$()
PRINTLN same(progressbar_bringtofront#(nil#), nil#); " "; state$()
PRINTLN same(progressbar_clearcallbacks#(f#), nil#); " "; state$()
PRINTLN same(progressbar_onclick#(f#, "Click"), nil#); " "; state$()
' a successful call clears it; a setter then returns its handle
PRINTLN same(progressbar_value#(b#, 5), b#); " "; state$()
PRINTLN "free "; progressbar_free(nil#); " "; state$()
PRINTLN progressbar_y(b#); " "; state$()
PRINTLN "free "; progressbar_free(other#); " "; state$()
PRINTLN "clear "; progressbar_clearerror(); " "; state$()
' creators and the parent setter: the long parent texts, code 2, nil
t# = timer#()
PRINTLN same(progressbar#(nil#), nil#); " "; state$()
PRINTLN same(progressbar#(f#, 0, 0, 10, 10), nil#); " "; state$()
PRINTLN same(progressbar#(t#), nil#); " "; state$()
x# = timer_free#(t#)
PRINTLN same(progressbar_parent#(b#, nil#), nil#); " "; state$()
PRINTLN same(progressbar_parent#(nil#, w#), nil#); " "; state$()
' any control holds a bar; a bar can hold one too
c# = progressbar#(other#)
PRINTLN same(progressbar_parent#(c#), other#); " "; state$()
PRINTLN same(progressbar_parent#(c#, b#), c#); " "; same(progressbar_parent#(c#), b#)
' moving a bar into its own child is refused and recorded
PRINTLN same(progressbar_parent#(b#, c#), nil#); " "; state$()
' strerror: the code truncated toward zero
PRINTLN progressbar_strerror$(0); " / "; progressbar_strerror$(1.9); " / "; progressbar_strerror$(2); " / "; progressbar_strerror$(3)
PRINTLN progressbar_strerror$(4); " / "; progressbar_strerror$(5); " / "; progressbar_strerror$(6); " / "; progressbar_strerror$(-1)
' event names kept as given; the resize function runs under the lowered key
x# = progressbar_onresize#(b#, "ONSIZE")
x# = progressbar_ondragover#(b#, "OnDragOverBar")
PRINTLN progressbar_onresize$(b#); " "; progressbar_ondragover$(b#)
x# = progressbar_width#(b#, 120)
x# = progressbar_width#(b#, 120)
x# = progressbar_orientation#(b#, 1)
x# = progressbar_orientation#(b#, 1)
x# = progressbar_orientation#(b#, 0)
PRINTLN same(progressbar_clearcallbacks#(b#), b#); " "; state$()
x# = progressbar_height#(b#, 30)
PRINT "["; progressbar_onclick$(b#); progressbar_ondblclick$(b#); progressbar_onmousedown$(b#); progressbar_onmouseup$(b#)
PRINT progressbar_onmousemove$(b#); progressbar_onmouseenter$(b#); progressbar_onmouseleave$(b#); progressbar_onresize$(b#)
PRINTLN progressbar_ondragenter$(b#); progressbar_ondragover$(b#); progressbar_ondragdrop$(b#); progressbar_ondragleave$(b#); "]"
' a freed bar fails every check
PRINTLN "free "; progressbar_free(b#); " "; state$()
PRINTLN progressbar_value(b#); " "; state$()
PRINTLN "free "; progressbar_free(c#); " "; state$()
