' The effect frame: parents, lifetimes and the error state of each family
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION

w# = form#()
c# = rectangle#(w#, 20, 20, 100, 60)
nil# = pointer#(0)

' windows, controls, other effects and timers are parents
wb# = blur#(w#)
g# = glow#(c#)
gg# = shadow#(g#)
t# = timer#()
tb# = blur#(t#)
PRINTLN same(wb#, nil#); same(g#, nil#); same(gg#, nil#); same(tb#, nil#); " "; blur_error(); glow_error(); shadow_error()
' labels and image controls take effects too
l# = label#(w#, "text")
i# = image#(w#)
PRINTLN same(shadow#(l#), nil#); same(glow#(i#), nil#); " "; shadow_error(); glow_error()

' an effect freed with its parent, also one on an effect
PRINTLN rectangle_free(c#)
PRINTLN glow_softness(g#); " "; glow_error(); " "; glow_errormsg$()
PRINTLN shadow_distance(gg#); " "; shadow_error(); " "; shadow_errormsg$()
' an effect on a timer goes with the timer
PRINTLN blur_softness(tb#); " "; blur_error()
x# = timer_free#(t#)
PRINTLN blur_softness(tb#); " "; blur_error(); " "; blur_errormsg$()
PRINTLN blur_free(tb#); " "; blur_error(); " "; blur_errormsg$()

' a failure in one family leaves the others alone
x# = glow_opacity#(nil#, 1)
x# = shadow_opacity#(nil#, 1)
PRINTLN blur_softness(wb#); " "; blur_error(); " "; glow_error(); " "; shadow_error()
' a freed window takes its effects
PRINTLN form_free(w#); " "; blur_enabled(wb#); " "; blur_error()
