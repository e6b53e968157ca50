' Floating-point animations: error state, checks, read-back of single
' precision values, enumeration names, Boolean arguments, names and lifetime
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION err$()
  RETURN str$(floatani_error()) + " [" + floatani_errormsg$() + "]"
ENDFUNCTION

nil# = pointer#(0)
w# = tstwin#(300, 200)
c# = tst#(w#, 10, 20, 50, 50)
a# = floatani#(c#)
PRINTLN "made "; 1 - same(a#, nil#); " "; err$(); " children "; tst_childcount(c#)

' the error texts; the code is truncated toward zero
PRINTLN floatani_strerror$(2.9); " / "; floatani_strerror$(-0.5); " / "; floatani_strerror$(4); " / "; floatani_strerror$(7)
PRINTLN floatani_strerror$(1); " / "; floatani_strerror$(3)

' a nil handle, another kind of object, a freed animation
PRINTLN same(floatani_duration#(nil#, 1), nil#); " "; err$()
PRINTLN "readers keep it: "; floatani_error(); " "; floatani_strerror$(0); " "; err$()
PRINTLN floatani_duration(a#); " "; err$()
PRINTLN floatani_start(c#); " "; err$()
b# = floatani#(c#)
PRINTLN "free "; floatani_free(b#); " "; err$(); " children "; tst_childcount(c#)
PRINTLN "again "; floatani_free(b#); " "; err$()
PRINTLN floatani_clearerror(); " "; err$()

' defaults of a new animation
PRINTLN "defaults: "; floatani_startvalue(a#); " "; floatani_stopvalue(a#); " "; str$(floatani_duration(a#), 17); " "; floatani_delay(a#)
PRINTLN floatani_animationtype$(a#); " "; floatani_interpolation$(a#); " "; floatani_autoreverse(a#); floatani_inverse(a#); floatani_loop(a#); floatani_enabled(a#); floatani_startfromcurrent(a#); floatani_running(a#); " "; floatani_normalizedtime(a#)
PRINTLN "["; floatani_propertyname$(a#); "] ["; floatani_name$(a#); "] ["; floatani_trigger$(a#); "] ["; floatani_triggerinverse$(a#); "] ["; floatani_onfinish$(a#); "] ["; floatani_onprocess$(a#); "]"

' single precision: stored as floats, no clamp
x# = floatani_startvalue#(a#, 0.1)
PRINTLN same(x#, a#); " "; str$(floatani_startvalue(a#), 17); " "; err$()
x# = floatani_stopvalue#(a#, 1E39)
PRINTLN floatani_stopvalue(a#);
x# = floatani_stopvalue#(a#, -1E39)
PRINTLN " "; floatani_stopvalue(a#)
x# = floatani_stopvalue#(a#, -2.5)
PRINTLN floatani_stopvalue(a#)
x# = floatani_duration#(a#, 0.3)
x# = floatani_delay#(a#, -1)
PRINTLN str$(floatani_duration(a#), 17); " "; floatani_delay(a#)

' enumeration names: whole names in any case; anything else leaves the value
x# = floatani_animationtype#(a#, "iNoUt")
PRINTLN floatani_animationtype$(a#)
x# = floatani_animationtype#(a#, "atInOut")
PRINTLN same(x#, a#); " "; floatani_animationtype$(a#); " "; err$()
x# = floatani_animationtype#(a#, "")
x# = floatani_animationtype#(a#, "out ")
PRINTLN floatani_animationtype$(a#)
x# = floatani_interpolation#(a#, "BOUNCE")
PRINTLN floatani_interpolation$(a#)
x# = floatani_interpolation#(a#, "Bouncy")
PRINTLN floatani_interpolation$(a#); " "; err$()
x# = floatani_interpolation#(a#, "elastic")
PRINTLN floatani_interpolation$(a#)

' Booleans: anything but 0 is true
x# = floatani_loop#(a#, 0.5)
PRINTLN floatani_loop(a#);
x# = floatani_loop#(a#, -0)
PRINTLN floatani_loop(a#);
x# = floatani_autoreverse#(a#, -3)
PRINTLN floatani_autoreverse(a#);
x# = floatani_inverse#(a#, 1)
x# = floatani_inverse#(a#, 0)
PRINTLN floatani_inverse(a#);
x# = floatani_startfromcurrent#(a#, 2)
PRINTLN floatani_startfromcurrent(a#)

' texts kept as given
x# = floatani_propertyname#(a#, "position.x")
x# = floatani_trigger#(a#, "IsMouseOver=True")
x# = floatani_triggerinverse#(a#, "IsMouseOver=False")
x# = floatani_onfinish#(a#, "Done_Here")
x# = floatani_onprocess#(a#, "Moved")
PRINTLN floatani_propertyname$(a#); " "; floatani_trigger$(a#); " "; floatani_triggerinverse$(a#); " "; floatani_onfinish$(a#); " "; floatani_onprocess$(a#)
x# = floatani_onfinish#(a#, "")
PRINTLN "["; floatani_onfinish$(a#); "] "; floatani_onprocess$(a#)
PRINTLN same(floatani_clearcallbacks#(a#), a#); " ["; floatani_onfinish$(a#); "] ["; floatani_onprocess$(a#); "]"

' names: identifiers only, one per parent
n# = floatani#(c#, "Slide1")
PRINTLN floatani_name$(n#); " "; err$()
PRINTLN same(floatani#(c#, "slide1"), nil#); " "; err$()
PRINTLN same(floatani#(c#, "1st"), nil#); " "; err$()
PRINTLN same(floatani#(c#, "my anim"), nil#); " "; err$()
m# = floatani#(w#, "Slide1")
PRINTLN floatani_name$(m#); " "; err$()
PRINTLN "children "; tst_childcount(c#)

' a nil parent gives an animation outside any window; it starts nothing
d# = floatani#(nil#)
PRINTLN 1 - same(d#, nil#); " "; err$()
x# = floatani_propertyname#(d#, "Position.X")
x# = floatani_stopvalue#(d#, 5)
PRINTLN floatani_start(d#); " "; floatani_running(d#); " "; err$()
' a parent that is no GUI object is refused
PRINTLN same(floatani#(b#), nil#); " "; err$()

' a name that names no float property leaves the parent alone
x# = floatani_propertyname#(a#, "Colour")
x# = floatani_duration#(a#, 0)
PRINTLN floatani_start(a#); " "; tst_x(c#); " "; err$()
