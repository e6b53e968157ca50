' The banded swirl, blood and blur transitions: a new effect holds the
' class's own values, setters pass numbers on for the class to keep in its
' ranges, and the checks and failures speak style B
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION report$(code, msg$)
  RETURN str$(code) + " " + msg$
ENDFUNCTION

w# = form#()
c# = rectangle#(w#, 20, 20, 100, 60)
nil# = pointer#(0)
' 3 x 2: red, green, blue / white, black, transparent
n = b64decodefile("iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAYAAACddGYaAAAAGElEQVR4nGP4z8DwHwwZ/gNJIGAACQABAKB5CvZ9BUhnAAAAAElFTkSuQmCC", "small.png")
n = b64decodefile("bm90IGEgcGljdHVyZQ==", "broken.png")

PRINTLN "-- new effects start with the class's values"
bs# = bandedswirltr#(c#)
bl# = bloodtrans#(c#)
bu# = blurtrans#(c#)
PRINTLN classname$(bs#); " "; bandedswirltr_progress(bs#); " "; bandedswirltr_strength(bs#); " "; bandedswirltr_frequency(bs#); " "; bandedswirltr_centerx(bs#); " "; bandedswirltr_centery(bs#); " "; bandedswirltr_enabled(bs#)
PRINTLN classname$(bl#); " "; bloodtrans_progress(bl#); " "; bloodtrans_randomseed(bl#); " "; bloodtrans_enabled(bl#)
PRINTLN classname$(bu#); " "; blurtrans_progress(bu#); " "; blurtrans_enabled(bu#); " "; blurtrans_error()

PRINTLN "-- parameters are not clamped by the built-ins; the class keeps its ranges"
x# = bandedswirltr_strength#(bs#, 25)
PRINT same(x#, bs#); " "; bandedswirltr_error(); " "; bandedswirltr_strength(bs#)
x# = bandedswirltr_strength#(bs#, -1)
PRINT " "; bandedswirltr_strength(bs#)
x# = bandedswirltr_strength#(bs#, 2.2)
PRINTLN " "; bandedswirltr_strength(bs#)
x# = bandedswirltr_frequency#(bs#, 250)
PRINT bandedswirltr_frequency(bs#)
x# = bandedswirltr_frequency#(bs#, 7.25)
PRINTLN " "; bandedswirltr_frequency(bs#)
x# = bandedswirltr_centerx#(bs#, -3)
PRINT bandedswirltr_centerx(bs#); " "; bandedswirltr_centery(bs#)
x# = bandedswirltr_centery#(bs#, 0.5)
x# = bandedswirltr_centerx#(bs#, 0.25)
PRINT " "; bandedswirltr_centerx(bs#); " "; bandedswirltr_centery(bs#)
x# = bandedswirltr_centery#(bs#, 1E9)
PRINTLN " "; bandedswirltr_centery(bs#)
x# = bloodtrans_randomseed#(bl#, 2)
PRINT bloodtrans_randomseed(bl#)
x# = bloodtrans_randomseed#(bl#, 0.5)
PRINT " "; bloodtrans_randomseed(bl#)
x# = bloodtrans_randomseed#(bl#, -0.1)
PRINTLN " "; bloodtrans_randomseed(bl#); " "; bloodtrans_error()

PRINTLN "-- progress: a fraction up to 1, a percentage above"
x# = bloodtrans_progress#(bl#, 0.4)
PRINT bloodtrans_progress(bl#)
x# = bloodtrans_progress#(bl#, 40)
PRINT " "; bloodtrans_progress(bl#)
x# = bloodtrans_progress#(bl#, 0.004)
PRINT " "; bloodtrans_progress(bl#)
x# = blurtrans_progress#(bu#, -3)
PRINT " "; blurtrans_progress(bu#)
x# = bandedswirltr_progress#(bs#, 250)
PRINTLN " "; bandedswirltr_progress(bs#); " "; same(x#, bs#)

PRINTLN "-- enabled: any number but 0"
x# = blurtrans_enabled#(bu#, 0.5)
PRINT blurtrans_enabled(bu#)
x# = blurtrans_enabled#(bu#, 0)
PRINT blurtrans_enabled(bu#)
x# = blurtrans_enabled#(bu#, -0.5)
PRINTLN blurtrans_enabled(bu#)

PRINTLN "-- targets"
t# = bandedswirltr_target#(bs#)
PRINTLN same(t#, nil#); " "; classname$(t#); " "; same(bandedswirltr_target#(bs#), t#); " "; bandedswirltr_error()
PRINTLN same(bloodtrans_target#(bl#, nil#), nil#); " "; report$(bloodtrans_error(), bloodtrans_errormsg$())
PRINTLN same(bloodtrans_target#(bl#, t#), bl#); " "; bloodtrans_error(); " "; same(bloodtrans_target#(bl#), t#)
PRINTLN same(blurtrans_target#(bu#, w#), nil#); " "; report$(blurtrans_error(), blurtrans_errormsg$())
PRINTLN same(blurtrans_loadtarget#(bu#, "small.png"), bu#); " "; blurtrans_error()
PRINTLN same(bandedswirltr_loadtarget#(bs#, ""), nil#); " "; report$(bandedswirltr_error(), bandedswirltr_errormsg$())
PRINTLN same(blurtrans_loadtarget#(bu#, "missing.png"), nil#); " "; report$(blurtrans_error(), blurtrans_errormsg$())
PRINTLN same(bloodtrans_loadtarget#(bl#, "broken.png"), nil#); " "; report$(bloodtrans_error(), bloodtrans_errormsg$())
PRINTLN same(bloodtrans_loadtarget#(bl#, "http://127.0.0.1:1/x.png"), nil#); " "; report$(bloodtrans_error(), bloodtrans_errormsg$())

PRINTLN "-- checks"
PRINTLN same(blurtrans_progress#(bl#, 1), nil#); " "; report$(blurtrans_error(), blurtrans_errormsg$())
PRINTLN bandedswirltr_centerx(bl#); " "; report$(bandedswirltr_error(), bandedswirltr_errormsg$())
PRINTLN bloodtrans_randomseed(nil#); " "; report$(bloodtrans_error(), bloodtrans_errormsg$())
PRINTLN same(bloodtrans#(nil#), nil#); " "; report$(bloodtrans_error(), bloodtrans_errormsg$())
PRINTLN same(bloodtrans#(dict#()), nil#); " "; report$(bloodtrans_error(), bloodtrans_errormsg$())
PRINTLN blurtrans_free(nil#); " "; report$(blurtrans_error(), blurtrans_errormsg$())
PRINTLN blurtrans_free(bu#); " "; blurtrans_error()
PRINTLN blurtrans_free(bu#); " "; report$(blurtrans_error(), blurtrans_errormsg$())
' an effect goes with its parent
PRINTLN rectangle_free(c#); " "; bloodtrans_progress(bl#); " "; report$(bloodtrans_error(), bloodtrans_errormsg$())

PRINTLN "-- texts of the codes"
FOR i = 0 TO 9
  PRINT blurtrans_strerror$(i); "; "
NEXT
PRINTLN ""
PRINTLN bloodtrans_strerror$(8); " / "; bandedswirltr_strerror$(5.9); " / "; bloodtrans_strerror$(-1)
