' Switches: the switch event runs inside the setter that changed the
' state, before it returns; the same state raises nothing; an event a
' switch function causes is dropped; a switch freed by its own function
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION OnFlip(s#)
  PRINTLN "  switch "; same(s#, a#); " checked "; switch_ischecked(s#)
ENDFUNCTION
FUNCTION Nested(s#)
  PRINTLN "  outer checked "; switch_ischecked(s#)
  ' b has a switch function too, but this event is dropped
  x# = switch_toggle#(b#)
  PRINTLN "  inner b checked "; switch_ischecked(b#)
ENDFUNCTION
FUNCTION FreeMe(s#)
  PRINTLN "  free "; switch_free(s#); " "; switch_error()
ENDFUNCTION

w# = form#("switches", 400, 300)
a# = switch#(w#)
b# = switch#(w#, 0, 30, 50, 22)
x# = switch_onswitch#(a#, "OnFlip")
x# = switch_onswitch#(b#, "OnFlip")
PRINTLN switch_onswitch$(a#)
PRINTLN "toggle"
r# = switch_toggle#(a#)
PRINTLN "returned "; same(r#, a#)
PRINTLN "toggle"
r# = switch_toggle#(a#)
PRINTLN "set 1"
r# = switch_ischecked#(a#, 1)
PRINTLN "set 1.4 (the same state)"
r# = switch_ischecked#(a#, 1.4)
PRINTLN "set 0.5 (off)"
r# = switch_ischecked#(a#, 0.5)
PRINTLN "set 0 (the same state)"
r# = switch_ischecked#(a#, 0)
PRINTLN "set 2.5"
r# = switch_ischecked#(a#, 2.5)
' an unhooked event runs nothing
x# = switch_onswitch#(a#, "")
PRINTLN "unhooked ["; switch_onswitch$(a#); "]"
r# = switch_toggle#(a#)
PRINTLN "checked "; switch_ischecked(a#)
' an event raised inside a switch function is dropped, the state changes
x# = switch_onswitch#(a#, "NESTED")
r# = switch_toggle#(a#)
PRINTLN "b checked "; switch_ischecked(b#)
' a function that does not exist: nothing happens
x# = switch_onswitch#(a#, "NoSuchFunction")
r# = switch_toggle#(a#)
PRINTLN "no function, checked "; switch_ischecked(a#)
' a switch freed inside its own switch function: the setter returns nil
x# = switch_onswitch#(a#, "FreeMe")
r# = switch_toggle#(a#)
PRINTLN "after: returned the handle "; same(r#, a#); " "; switch_error(); " "; switch_errormsg$()
PRINTLN switch_ischecked(a#); " "; switch_error(); " "; switch_errormsg$()
