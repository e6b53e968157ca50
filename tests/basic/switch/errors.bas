' Switches: the handle and parent checks with their texts, setters that
' return nil when they fail, the error state cleared only by a call that
' succeeds, and the seventeen event names kept as given and cleared
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION state$()
  RETURN str$(switch_error()) + " [" + switch_errormsg$() + "]"
ENDFUNCTION

w# = form#("switches", 400, 300)
nil# = pointer#(0)
s# = switch#(w#)
other# = button#(w#)
f# = switch#(w#)
PRINTLN "free "; switch_free(f#); " "; state$()
' getters: zero results, code 1 and the three texts
PRINTLN switch_ischecked(nil#); " "; state$()
PRINTLN switch_x(other#); " "; state$()
PRINTLN switch_canfocus(f#); " "; state$()
PRINTLN "[" + switch_onswitch$(f#) + "] " + state$()
PRINTLN same(switch_parent#(nil#), nil#); " "; state$()
' setters and actions give nil when their check fails
PRINTLN same(switch_ischecked#(other#, 1), nil#); " "; state$()
PRINTLN same(switch_toggle#(f#), nil#); " "; state$()
PRINTLN same(switch_x#(nil#, 5), nil#); " "; state$()
PRINTLN same(switch_setfocus#(f#), nil#); " "; state$()
PRINTLN same(switch_clearcallbacks#(f#), nil#); " "; state$()
PRINTLN same(switch_onswitch#(other#, "x"), nil#); " "; state$()
' the error built-ins change nothing; a call that succeeds clears
PRINTLN switch_strerror$(1); " "; state$()
PRINTLN same(switch_x#(s#, 5), s#); " "; state$()
PRINTLN "free "; switch_free(nil#); " "; state$()
PRINTLN "clear "; switch_clearerror(); " "; state$()
' parents: code 2 with their own texts
t# = timer#()
PRINTLN same(switch#(nil#), nil#); " "; state$()
PRINTLN switch_y(s#); " "; state$()
PRINTLN same(switch#(t#), nil#); " "; state$()
PRINTLN same(switch#(f#, 0, 0, 10, 10), nil#); " "; state$()
PRINTLN same(switch_parent#(s#, nil#), nil#); " "; state$()
PRINTLN same(switch_parent#(s#, t#), nil#); " "; state$()
PRINTLN same(switch_parent#(nil#, w#), nil#); " "; state$()
PRINTLN same(switch_parent#(s#, other#), s#); " "; same(switch_parent#(s#), other#); " "; state$()
' a move into its own child is refused: code 1 with the reason
c# = switch#(s#)
PRINTLN same(switch_parent#(s#, c#), nil#); " "; state$(); " "; same(switch_parent#(s#), other#)
x# = timer_free#(t#)
' event names: kept as given, all seventeen cleared at once
x# = switch_onswitch#(s#, "OnFlip")
x# = switch_onclick#(s#, "a")
x# = switch_ondblclick#(s#, "b")
x# = switch_onenter#(s#, "c")
x# = switch_onexit#(s#, "d")
x# = switch_onkeydown#(s#, "e")
x# = switch_onkeyup#(s#, "f")
x# = switch_onmousedown#(s#, "g")
x# = switch_onmouseup#(s#, "h")
x# = switch_onmousemove#(s#, "i")
x# = switch_onmouseenter#(s#, "j")
x# = switch_onmouseleave#(s#, "k")
x# = switch_onresize#(s#, "l")
x# = switch_ondragenter#(s#, "m")
x# = switch_ondragover#(s#, "n")
x# = switch_ondragdrop#(s#, "o")
x# = switch_ondragleave#(s#, "p")
PRINT switch_onswitch$(s#); switch_onclick$(s#); switch_ondblclick$(s#); switch_onenter$(s#); switch_onexit$(s#); switch_onkeydown$(s#)
PRINT switch_onkeyup$(s#); switch_onmousedown$(s#); switch_onmouseup$(s#); switch_onmousemove$(s#); switch_onmouseenter$(s#)
PRINTLN switch_onmouseleave$(s#); switch_onresize$(s#); switch_ondragenter$(s#); switch_ondragover$(s#); switch_ondragdrop$(s#); switch_ondragleave$(s#)
x# = switch_x#(nil#, 1)
PRINTLN same(switch_clearcallbacks#(s#), s#); " "; state$()
PRINT "["; switch_onswitch$(s#); switch_onclick$(s#); switch_ondblclick$(s#); switch_onenter$(s#); switch_onexit$(s#); switch_onkeydown$(s#)
PRINT switch_onkeyup$(s#); switch_onmousedown$(s#); switch_onmouseup$(s#); switch_onmousemove$(s#); switch_onmouseenter$(s#)
PRINTLN switch_onmouseleave$(s#); switch_onresize$(s#); switch_ondragenter$(s#); switch_ondragover$(s#); switch_ondragdrop$(s#); switch_ondragleave$(s#); "]"
