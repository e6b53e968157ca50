' Path animations: path text read and written back as its points, the
' unit's error rules, and runs at once that put the control at the end of
' its path, from where it stood
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION err$()
  RETURN str$(pathani_error()) + " [" + pathani_errormsg$() + "]"
ENDFUNCTION
FUNCTION Show(t$) LOCAL x#, e$
  x# = pathani_path#(a#, t$)
  e$ = err$()
  PRINTLN "["; t$; "] -> ["; pathani_path$(a#); "] "; same(x#, a#); " "; e$
ENDFUNCTION
FUNCTION at$()
  RETURN str$(rectangle_x(r#)) + "," + str$(rectangle_y(r#))
ENDFUNCTION
FUNCTION Moved(a#)
  PRINTLN "  process "; at$(); " t "; pathani_normalizedtime(a#)
ENDFUNCTION
FUNCTION Done(a#)
  PRINTLN "  finish "; at$()
ENDFUNCTION

nil# = pointer#(0)
w# = form#("paths", 400, 300)
r# = rectangle#(w#, 40, 40, 20, 20)
a# = pathani#(r#, "Along")
PRINTLN "defaults ["; pathani_path$(a#); "] "; pathani_rotate(a#); " "; str$(pathani_duration(a#), 17); " "; pathani_enabled(a#); pathani_running(a#); " "; pathani_name$(a#); " "; err$()

' the stored points: moves, lines, cubic curves and closes, each followed by a blank
x = Show("M 0 0 L 100 0 L 100 100 Z")
x = Show("m 10 10 h 20 v 5")
x = Show("M1.5,2.25 C 10,20 30,40 50,60")
x = Show("M0,0 Q 10,10 20,0")
x = Show("M 1e1 .5 l -5-5")
x = Show("no command at all")
' a sign without digits: code 5, the text read so far stays
x = Show("M 10 20 L 10 -")
PRINTLN pathani_strerror$(5); " / "; pathani_strerror$(6); " / "; pathani_strerror$(2)
' a failure stays until the next success
PRINTLN pathani_rotate(nil#); " "; err$()
PRINTLN same(pathani_clearpath#(a#), a#); " ["; pathani_path$(a#); "] "; err$()

' Booleans truncated, unknown names give the first value
x# = pathani_rotate#(a#, 0.5)
PRINT pathani_rotate(a#)
x# = pathani_rotate#(a#, 1)
PRINT pathani_rotate(a#)
x# = pathani_loop#(a#, 0.5)
PRINT pathani_loop(a#)
x# = pathani_animationtype#(a#, "atIn")
PRINT " "; pathani_animationtype$(a#)
x# = pathani_interpolation#(a#, "Sinus")
PRINTLN " "; pathani_interpolation$(a#)
x# = pathani_rotate#(a#, 0)
f# = floatani#(r#)
PRINTLN pathani_start(f#); " "; err$()

' an empty path runs and moves nothing
x# = pathani_duration#(a#, 0)
x# = pathani_onprocess#(a#, "Moved")
x# = pathani_onfinish#(a#, "Done")
PRINTLN "empty "; pathani_start(a#); " "; err$()
' from 40,40 along M 0 0 L 100 0: the end is 140,40; again from there
x = Show("M 0 0 L 100 0")
PRINTLN "start "; pathani_start(a#)
PRINTLN "again "; pathani_start(a#)
' a path that does not begin at 0,0 moves the control by its offset
x# = rectangle_x#(r#, 40)
x = Show("M 10 10 L 110 10")
PRINTLN "forward "; pathani_start(a#)
x# = rectangle_x#(r#, 40)
x# = rectangle_y#(r#, 40)
x# = pathani_inverse#(a#, 1)
PRINTLN "inverse "; pathani_start(a#)
x# = pathani_inverse#(a#, 0)
' a closed figure comes back where it began
x# = rectangle_y#(r#, 40)
x# = rectangle_x#(r#, 40)
x = Show("M 0 0 L 100 0 L 100 100 Z")
PRINTLN "closed "; pathani_start(a#)
' a window is not moved, but the run raises its events
v# = pathani#(w#)
x# = pathani_path#(v#, "M 0 0 L 50 50")
x# = pathani_duration#(v#, 0)
x# = pathani_onfinish#(v#, "Done")
PRINTLN "window "; pathani_start(v#); " "; pathani_running(v#)
