' Transitions: what a new effect holds, the progress scaling, the clamps of
' the parameters, enabled and trigger
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION

w# = form#()
c# = rectangle#(w#, 20, 20, 100, 60)

PRINTLN "-- new effects"
b# = blindtrans#(c#)
ci# = circletrans#(c#)
d# = dissolvetrans#(c#)
s# = slidetrans#(c#)
sw# = swipetrans#(c#)
f# = fadetrans#(c#)
PRINTLN classname$(b#); " "; blindtrans_progress(b#); " "; blindtrans_numblinds(b#); " "; blindtrans_enabled(b#); " ["; blindtrans_trigger$(b#); "]"
PRINTLN classname$(ci#); " "; circletrans_progress(ci#); " "; circletrans_fuzzy(ci#); " "; circletrans_circlesize(ci#)
PRINTLN classname$(d#); " "; dissolvetrans_progress(d#); " "; dissolvetrans_seed(d#)
PRINTLN classname$(s#); " "; slidetrans_progress(s#); " "; slidetrans_amountx(s#); " "; slidetrans_amounty(s#)
PRINTLN classname$(sw#); " "; swipetrans_mousex(sw#); " "; swipetrans_mousey(sw#); " "; swipetrans_deep(sw#)
PRINTLN classname$(f#); " "; fadetrans_progress(f#); " "; fadetrans_enabled(f#); " ["; fadetrans_trigger$(f#); "] "; fadetrans_error()

PRINTLN "-- progress: a fraction up to 1, a percentage above"
FUNCTION progress(x) LOCAL y#
  y# = blindtrans_progress#(b#, x)
  PRINTLN x; " -> "; blindtrans_progress(b#); " "; same(y#, b#); " "; blindtrans_error()
ENDFUNCTION
progress(1)
progress(0.25)
progress(1.5)
progress(100)
progress(250)
progress(-3)
progress(0)
progress(0.004)
x# = fadetrans_progress#(f#, 0.5)
x# = circletrans_progress#(ci#, 75)
x# = dissolvetrans_progress#(d#, 1E300)
x# = slidetrans_progress#(s#, -1E300)
PRINTLN fadetrans_progress(f#); " "; circletrans_progress(ci#); " "; dissolvetrans_progress(d#); " "; slidetrans_progress(s#)

PRINTLN "-- parameters: the setter's clamp, then the class's range"
FUNCTION blinds(x) LOCAL y#
  y# = blindtrans_numblinds#(b#, x)
  PRINT blindtrans_numblinds(b#); " "
ENDFUNCTION
blinds(1)
blinds(7.5)
blinds(50)
blinds(500)
PRINTLN blindtrans_error()
x# = circletrans_fuzzy#(ci#, -1)
PRINT circletrans_fuzzy(ci#); " "
x# = circletrans_fuzzy#(ci#, 3)
PRINT circletrans_fuzzy(ci#); " "
x# = circletrans_circlesize#(ci#, 2.5)
PRINT circletrans_circlesize(ci#); " "
x# = circletrans_circlesize#(ci#, 0.3)
PRINTLN circletrans_circlesize(ci#)
x# = dissolvetrans_seed#(d#, 0.42)
PRINT dissolvetrans_seed(d#); " "
x# = dissolvetrans_seed#(d#, 7)
PRINTLN dissolvetrans_seed(d#)
PRINT same(slidetrans_amountx#(s#, -0.5), s#); " "; slidetrans_error(); " "; slidetrans_amountx(s#)
x# = slidetrans_amountx#(s#, 0.5)
x# = slidetrans_amounty#(s#, 1E9)
PRINTLN " "; slidetrans_amountx(s#); " "; slidetrans_amounty(s#)
x# = swipetrans_mousex#(sw#, 120)
x# = swipetrans_mousey#(sw#, 40)
PRINT swipetrans_mousex(sw#); " "; swipetrans_mousey(sw#)
x# = swipetrans_deep#(sw#, 150)
PRINT " "; swipetrans_deep(sw#)
x# = swipetrans_deep#(sw#, -5)
PRINT " "; swipetrans_deep(sw#)
x# = swipetrans_mousex#(sw#, -7)
PRINTLN " "; swipetrans_mousex(sw#); " "; swipetrans_mousey(sw#)

PRINTLN "-- enabled takes the number truncated; trigger is kept as given"
x# = dissolvetrans_enabled#(d#, 0.9)
PRINT dissolvetrans_enabled(d#)
x# = dissolvetrans_enabled#(d#, -1.2)
PRINT dissolvetrans_enabled(d#)
x# = swipetrans_enabled#(sw#, 0.5)
PRINT swipetrans_enabled(sw#)
x# = swipetrans_enabled#(sw#, 2.7)
PRINTLN swipetrans_enabled(sw#)
x# = fadetrans_trigger#(f#, "IsMouseOver=true")
x# = slidetrans_trigger#(s#, "  not; checked = at all ")
PRINTLN "["; fadetrans_trigger$(f#); "] ["; slidetrans_trigger$(s#); "]"
x# = fadetrans_trigger#(f#, "")
PRINTLN "["; fadetrans_trigger$(f#); "] "; fadetrans_error()
