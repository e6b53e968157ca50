' Rectangle animations: defaults, bounds read back as single precision, the
' unit's own error rules (every failed check is "Animation is nil", only
' commands, bounds, free and clearerror reset a failure), runs at once
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION err$()
  RETURN str$(rectani_error()) + " [" + rectani_errormsg$() + "]"
ENDFUNCTION
FUNCTION box$(r#)
  RETURN str$(rectangle_x(r#)) + "," + str$(rectangle_y(r#)) + " " + str$(rectangle_width(r#)) + "x" + str$(rectangle_height(r#))
ENDFUNCTION
FUNCTION Done(a#)
  PRINTLN "  done "; same(a#, ra#); " "; box$(r#); " running "; rectani_running(a#)
ENDFUNCTION
FUNCTION Moved(a#)
  PRINTLN "  step "; box$(r#); " t "; rectani_normalizedtime(a#)
ENDFUNCTION

nil# = pointer#(0)
w# = form#("boxes", 400, 300)
r# = rectangle#(w#, 5, 5, 20, 20)
ra# = rectani#(r#, "Grow")
PRINTLN "defaults "; str$(rectani_duration(ra#), 17); " "; rectani_delay(ra#); " "; rectani_enabled(ra#); rectani_loop(ra#); rectani_autoreverse(ra#); rectani_inverse(ra#); rectani_running(ra#); " "; rectani_animationtype$(ra#); " "; rectani_interpolation$(ra#); " "; rectani_name$(ra#)
PRINTLN "start "; rectani_startx(ra#); ","; rectani_starty(ra#); " "; rectani_startwidth(ra#); "x"; rectani_startheight(ra#); " stop "; rectani_stopx(ra#); ","; rectani_stopy(ra#); " "; rectani_stopwidth(ra#); "x"; rectani_stopheight(ra#); " "; err$()
x# = rectani_startbounds#(ra#, 10, 20, 30.5, 40.1)
PRINTLN same(x#, ra#); " "; rectani_startx(ra#); " "; rectani_startwidth(ra#); " "; rectani_startheight(ra#)

' a failed check stays through getters and setters that succeed
PRINTLN same(rectani_duration#(nil#, 1), nil#); " "; err$()
x# = rectani_duration#(ra#, 2)
PRINTLN rectani_duration(ra#); " "; err$()
f# = floatani#(r#)
PRINTLN rectani_start(f#); " "; err$()
PRINTLN rectani_running(w#); " "; err$()
x# = rectani_stopbounds#(ra#, 200, 50, 100, 60)
PRINTLN "bounds reset it "; err$()
x# = rectani_loop#(ra#, 0.5)
PRINT rectani_loop(ra#)
x# = rectani_loop#(ra#, -2)
PRINT rectani_loop(ra#)
x# = rectani_loop#(ra#, 0)
x# = rectani_animationtype#(ra#, "OUT")
PRINT " "; rectani_animationtype$(ra#)
x# = rectani_animationtype#(ra#, "Outward")
PRINT " "; rectani_animationtype$(ra#)
x# = rectani_interpolation#(ra#, "cubic")
PRINTLN " "; rectani_interpolation$(ra#)
PRINTLN rectani_strerror$(4); " / "; rectani_strerror$(5); " / "; rectani_strerror$(1.9)

' a run at once: from the start rectangle straight to the stop rectangle,
' whatever the enabled setting says; the events carry the rectangle animation
x# = rectani_duration#(ra#, 0)
x# = rectani_enabled#(ra#, 0)
x# = rectani_onfinish#(ra#, "Done")
x# = rectani_onprocess#(ra#, "Moved")
PRINTLN "start "; rectani_start(ra#); " "; box$(r#); " enabled "; rectani_enabled(ra#); " "; err$()
x# = rectani_inverse#(ra#, 1)
PRINTLN "inverse "; rectani_start(ra#); " "; box$(r#)
PRINTLN rectani_onfinish$(ra#); " "; rectani_onprocess$(ra#)
x# = rectani_clearcallbacks#(ra#)
PRINTLN "no callbacks "; rectani_start(ra#); " ["; rectani_onfinish$(ra#); "]"

' a nil parent: nothing to drive; a window parent: no such properties
n# = rectani#(nil#)
PRINTLN "nil parent "; same(n#, nil#); " "; rectani_start(n#); rectani_stop(n#); rectani_stopatcurrent(n#); " "; rectani_running(n#); " "; rectani_normalizedtime(n#); " "; err$()
x# = rectani_onfinish#(n#, "Done")
PRINTLN same(x#, n#); " "; err$()
v# = rectani#(w#)
x# = rectani_duration#(v#, 0)
x# = rectani_onfinish#(v#, "Done")
PRINTLN "window "; rectani_start(v#); " "; form_width(w#); " "; rectani_running(v#)
' names: identifiers only
PRINTLN same(rectani#(r#, "Grow"), nil#); " "; err$()
PRINTLN same(rectani#(r#, "two words"), nil#); " "; err$()
' free, then free again
PRINTLN "free "; rectani_free(n#); " "; err$(); " again "; rectani_free(n#); " "; err$()
