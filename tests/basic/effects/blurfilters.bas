' Box, directional, Gaussian and radial blur: creation values, the setters'
' clamps and the filters' own range, the angle wrap, the radial centre
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION

w# = form#()
c# = rectangle#(w#, 20, 20, 100, 60)
nil# = pointer#(0)

PRINTLN "-- box blur"
b# = boxblur#(c#)
PRINTLN classname$(b#); " "; boxblur_bluramount(b#); " "; boxblur_enabled(b#)
PRINTLN same(boxblur_bluramount#(b#, 25), b#); " "; boxblur_error(); " "; boxblur_bluramount(b#)
x# = boxblur_bluramount#(b#, -3)
PRINT boxblur_bluramount(b#)
x# = boxblur_bluramount#(b#, 0.5)
PRINTLN " "; boxblur_bluramount(b#)

PRINTLN "-- directional blur"
d# = dirblur#(c#)
PRINTLN classname$(d#); " "; dirblur_bluramount(d#); " "; dirblur_angle(d#)
x# = dirblur_angle#(d#, -90)
PRINT dirblur_angle(d#)
x# = dirblur_angle#(d#, 360)
PRINT " "; dirblur_angle(d#)
x# = dirblur_angle#(d#, 725)
PRINT " "; dirblur_angle(d#)
x# = dirblur_angle#(d#, -1E30)
PRINTLN " "; dirblur_angle(d#); " "; dirblur_error()
x# = dirblur_bluramount#(d#, 11)
PRINTLN dirblur_bluramount(d#)

PRINTLN "-- gaussian blur"
g# = gaussblur#(c#)
PRINTLN classname$(g#); " "; gaussblur_bluramount(g#)
x# = gaussblur_bluramount#(g#, 0)
PRINT gaussblur_bluramount(g#)
x# = gaussblur_bluramount#(g#, 10)
PRINTLN " "; gaussblur_bluramount(g#)

PRINTLN "-- radial blur"
r# = radblur#(c#)
PRINTLN classname$(r#); " "; radblur_bluramount(r#); " "; radblur_centerx(r#); " "; radblur_centery(r#)
x# = radblur_bluramount#(r#, 250)
PRINT radblur_bluramount(r#)
x# = radblur_bluramount#(r#, 2.5)
PRINTLN " "; radblur_bluramount(r#); " "; radblur_error()
x# = radblur_centery#(r#, 0.25)
x# = radblur_centerx#(r#, 2)
PRINT radblur_centerx(r#); " "; radblur_centery(r#)
x# = radblur_centery#(r#, -1)
PRINTLN " / "; radblur_centerx(r#); " "; radblur_centery(r#)

PRINTLN "-- checks"
PRINTLN same(gaussblur_bluramount#(b#, 1), nil#); " "; gaussblur_error(); " "; gaussblur_errormsg$()
PRINTLN boxblur_bluramount(g#); " "; boxblur_error(); " "; boxblur_errormsg$()
PRINTLN radblur_centerx(nil#); " "; radblur_error(); " "; radblur_errormsg$()
PRINTLN dirblur_strerror$(4); " / "; dirblur_strerror$(6)
PRINTLN same(dirblur#(nil#), nil#); " "; dirblur_error(); " "; dirblur_errormsg$()
x# = gaussblur_trigger#(g#, "IsFocused=True")
PRINTLN gaussblur_trigger$(g#); " "; gaussblur_error()
PRINTLN "free "; dirblur_free(d#); " "; dirblur_free(d#); " "; dirblur_error(); " "; dirblur_errormsg$()
