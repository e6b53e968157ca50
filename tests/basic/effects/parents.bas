' What effects and transitions may be put on: any object of the UI library
' (windows, controls, effects, the property animations) and timers; a
' rectangle animation is a plain component and a bitmap no UI-library
' object, so both are refused with code 5 in each family's words
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION report$(h#, code, msg$)
  RETURN str$(same(h#, nil#)) + " " + str$(code) + " " + msg$
ENDFUNCTION

nil# = pointer#(0)
w# = form#()
c# = rectangle#(w#, 10, 10, 80, 40)
ra# = rectani#(c#)
ft# = fadetrans#(c#)
bmp# = fadetrans_target#(ft#)
fa# = floatani#(c#)

FOR i = 1 TO 2
  IF i = 1 THEN
    p# = ra#
    PRINTLN "rectangle animation"
  ELSE
    p# = bmp#
    PRINTLN "bitmap"
  ENDIF
  PRINTLN report$(sepia#(p#), sepia_error(), sepia_errormsg$())
  PRINTLN report$(shadow#(p#), shadow_error(), shadow_errormsg$())
  PRINTLN report$(blindtrans#(p#), blindtrans_error(), blindtrans_errormsg$())
  PRINTLN report$(bloodtrans#(p#), bloodtrans_error(), bloodtrans_errormsg$())
  PRINTLN report$(brighttrans#(p#), brighttrans_error(), brighttrans_errormsg$())
  PRINTLN report$(crumpletrans#(p#), crumpletrans_error(), crumpletrans_errormsg$())
  PRINTLN report$(pixelatetrans#(p#), pixelatetrans_error(), pixelatetrans_errormsg$())
NEXT i

' still accepted: a window, a control, an effect, a property animation, a timer
t# = timer#()
PRINTLN same(sepia#(w#), nil#); same(sepia#(c#), nil#); same(sepia#(ft#), nil#); same(sepia#(fa#), nil#); same(sepia#(t#), nil#); " "; sepia_error()
PRINTLN same(bloodtrans#(fa#), nil#); same(pixelatetrans#(t#), nil#); " "; bloodtrans_error(); pixelatetrans_error()
x# = timer_free#(t#)
