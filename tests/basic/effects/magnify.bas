' Magnify, smooth magnify and pinch: creation values, the magnify family's
' clamps, the others' values passed on to the class's ranges, centres set
' one coordinate at a time
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION

w# = form#()
c# = rectangle#(w#, 20, 20, 100, 60)
nil# = pointer#(0)

PRINTLN "-- magnify"
m# = magnify#(c#)
PRINTLN classname$(m#); " "; magnify_magnification(m#); " "; magnify_radius(m#); " "; magnify_centerx(m#); " "; magnify_centery(m#); " "; magnify_enabled(m#)
PRINT same(magnify_magnification#(m#, 0), m#); " "; magnify_magnification(m#); " "; magnify_error()
x# = magnify_magnification#(m#, 7)
PRINTLN " "; magnify_magnification(m#)
x# = magnify_radius#(m#, -3)
PRINT magnify_radius(m#)
x# = magnify_radius#(m#, 0.4)
PRINT " "; magnify_radius(m#)
x# = magnify_radius#(m#, 250)
PRINTLN " "; magnify_radius(m#); " "; magnify_error()
x# = magnify_centery#(m#, 0.25)
x# = magnify_centerx#(m#, 1.5)
PRINT magnify_centerx(m#); " "; magnify_centery(m#)
x# = magnify_centery#(m#, -0.2)
PRINTLN " / "; magnify_centerx(m#); " "; magnify_centery(m#)

PRINTLN "-- smooth magnify"
s# = smag#(c#)
PRINTLN classname$(s#); " "; smag_centerx(s#); " "; smag_centery(s#); " "; smag_mag(s#); " "; smag_inner(s#); " "; smag_outer(s#); " "; smag_aspect(s#)
PRINTLN same(smag_mag#(s#, 50), s#); " "; smag_error(); " "; smag_mag(s#)
x# = smag_mag#(s#, 0.5)
x# = smag_inner#(s#, -1)
x# = smag_outer#(s#, 3)
x# = smag_aspect#(s#, 0.1)
PRINTLN smag_mag(s#); " "; smag_inner(s#); " "; smag_outer(s#); " "; smag_aspect(s#)
x# = smag_centerx#(s#, 3)
PRINT smag_centerx(s#); " "; smag_centery(s#)
x# = smag_centerx#(s#, -0.5)
x# = smag_centery#(s#, 70000)
PRINTLN " / "; smag_centerx(s#); " "; smag_centery(s#); " "; smag_error()

PRINTLN "-- pinch"
p# = pinch#(c#)
PRINTLN classname$(p#); " "; pinch_centerx(p#); " "; pinch_centery(p#); " "; pinch_radius(p#); " "; pinch_strength(p#); " "; pinch_aspect(p#)
x# = pinch_strength#(p#, 30)
x# = pinch_radius#(p#, -1)
x# = pinch_aspect#(p#, 5)
PRINTLN pinch_strength(p#); " "; pinch_radius(p#); " "; pinch_aspect(p#); " "; pinch_error()
x# = pinch_strength#(p#, 12.5)
x# = pinch_radius#(p#, 0.75)
x# = pinch_aspect#(p#, 1.25)
x# = pinch_centerx#(p#, 0.2)
x# = pinch_centery#(p#, 2)
PRINTLN pinch_strength(p#); " "; pinch_radius(p#); " "; pinch_aspect(p#); " "; pinch_centerx(p#); " "; pinch_centery(p#)

PRINTLN "-- checks"
PRINTLN same(magnify_radius#(p#, 1), nil#); " "; magnify_error(); " "; magnify_errormsg$()
PRINTLN magnify_centerx(s#); " "; magnify_errormsg$()
PRINTLN smag_mag(m#); " "; smag_error(); " "; smag_errormsg$()
PRINTLN pinch_error(); " "; pinch_strerror$(2); " / "; pinch_strerror$(6)
PRINTLN same(smag_inner#(nil#, 1), nil#); " "; smag_error(); " "; smag_errormsg$()
PRINTLN same(pinch#(nil#), nil#); " "; pinch_error(); " "; pinch_errormsg$()
PRINTLN same(magnify#(dim#(3)), nil#); " "; magnify_error(); " "; magnify_errormsg$()
PRINTLN "free "; smag_free(s#); " "; smag_free(s#); " "; smag_error(); " "; smag_errormsg$()
