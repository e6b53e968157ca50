' Transitions: checks of effects and parents, lifetimes and the error
' state of each unit
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION

w# = form#()
c# = rectangle#(w#, 20, 20, 100, 60)
nil# = pointer#(0)

PRINTLN "-- parents: any GUI object, effects and timers too"
t# = timer#()
x# = blindtrans#(t#)
y# = fadetrans#(x#)
z# = swipetrans#(w#)
PRINTLN same(x#, nil#); same(y#, nil#); same(z#, nil#); " "; blindtrans_error(); fadetrans_error(); swipetrans_error()
PRINTLN same(blindtrans#(nil#), nil#); " "; blindtrans_error(); " "; blindtrans_errormsg$()
PRINTLN same(fadetrans#(dict#()), nil#); " "; fadetrans_error(); " "; fadetrans_errormsg$()
' the effect on a timer goes with the timer
n# = timer_free#(t#)
PRINTLN blindtrans_numblinds(x#); " "; blindtrans_error(); " "; blindtrans_errormsg$()

PRINTLN "-- effect checks name the built-in"
ci# = circletrans#(c#)
PRINTLN same(blindtrans_progress#(ci#, 0.5), nil#); " "; blindtrans_error(); " "; blindtrans_errormsg$()
PRINTLN circletrans_fuzzy(nil#); " "; circletrans_error(); " "; circletrans_errormsg$()
PRINTLN same(circletrans_fuzzy#(nil#, 1), nil#); " "; circletrans_error(); " "; circletrans_errormsg$()
PRINTLN dissolvetrans_seed(ci#); " "; dissolvetrans_error(); " "; dissolvetrans_errormsg$()
PRINTLN "["; slidetrans_trigger$(ci#); "] "; slidetrans_error(); " "; slidetrans_errormsg$()
PRINTLN same(fadetrans_target#(ci#), nil#); " "; fadetrans_errormsg$()
PRINTLN same(swipetrans_target#(ci#), nil#); " "; swipetrans_errormsg$()
PRINTLN same(circletrans_target#(ci#), nil#); " "; circletrans_error()

PRINTLN "-- free: once, and with the parent"
b# = blindtrans#(c#)
PRINTLN blindtrans_free(b#); " "; blindtrans_error()
PRINTLN blindtrans_free(b#); " "; blindtrans_error(); " "; blindtrans_errormsg$()
PRINTLN blindtrans_free(nil#); " "; blindtrans_error(); " "; blindtrans_errormsg$()
s# = slidetrans#(c#)
PRINTLN rectangle_free(c#); " "; slidetrans_amountx(s#); " "; slidetrans_error(); " "; slidetrans_errormsg$()
PRINTLN circletrans_progress(ci#); " "; circletrans_errormsg$()

PRINTLN "-- the error state: read without change, cleared by every other call"
n = blindtrans_progress(nil#)
PRINTLN blindtrans_error(); " "; blindtrans_error(); " "; blindtrans_errormsg$(); " "; blindtrans_strerror$(3); " "; blindtrans_error()
PRINTLN slidetrans_error(); " "; slidetrans_errormsg$(); " "; fadetrans_error()
PRINTLN blindtrans_clearerror(); " "; blindtrans_error(); " ["; blindtrans_errormsg$(); "]"
n = blindtrans_progress(nil#)
e# = fadetrans#(w#)
PRINTLN blindtrans_error(); " "; fadetrans_error()
n = blindtrans_numblinds(blindtrans#(w#))
PRINTLN blindtrans_error()

PRINTLN "-- texts of the codes"
FUNCTION texts(p$) LOCAL i
  PRINT p$; ":"
  FOR i = 0 TO 7
    IF p$ = "blind" THEN
      PRINT " "; blindtrans_strerror$(i); ";"
    ELSE IF p$ = "slide" THEN
      PRINT " "; slidetrans_strerror$(i); ";"
    ELSE
      PRINT " "; swipetrans_strerror$(i); ";"
    ENDIF
  NEXT
  PRINTLN ""
ENDFUNCTION
texts("blind")
texts("slide")
texts("swipe")
PRINTLN blindtrans_strerror$(2.9); " / "; blindtrans_strerror$(8); " / "; blindtrans_strerror$(-1); " / "; fadetrans_strerror$(-0.5)
