' The bright, crumple, drop, line and magnify transitions: a new effect
' holds the class's own values, setters pass numbers on for the class to
' keep in its ranges; bright speaks style C0, the other four style C1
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
n = b64decodefile("bm90IGEgcGljdHVyZQ==", "broken.png")

PRINTLN "-- new effects start with the class's values"
b# = brighttrans#(c#)
cr# = crumpletrans#(c#)
d# = droptrans#(c#)
l# = linetrans#(c#)
m# = magnifytrans#(w#)
PRINTLN classname$(b#); " "; brighttrans_progress(b#); " "; brighttrans_enabled(b#)
PRINTLN classname$(cr#); " "; crumpletrans_progress(cr#); " "; crumpletrans_randomseed(cr#)
PRINTLN classname$(d#); " "; droptrans_progress(d#); " "; droptrans_randomseed(d#)
PRINTLN classname$(l#); " "; linetrans_progress(l#); " "; linetrans_fuzzyamount(l#); " "; linetrans_originx(l#); " "; linetrans_originy(l#)
PRINTLN classname$(m#); " "; magnifytrans_progress(m#); " "; magnifytrans_centerx(m#); " "; magnifytrans_centery(m#); " "; magnifytrans_error()

PRINTLN "-- parameters: passed on unchanged, kept in the class's ranges"
FUNCTION seed(x) LOCAL y#
  y# = crumpletrans_randomseed#(cr#, x)
  PRINT x; " -> "; crumpletrans_randomseed(cr#); " "; same(y#, cr#); " "; crumpletrans_error(); "; "
ENDFUNCTION
seed(0.75)
seed(7)
seed(-1)
PRINTLN ""
x# = linetrans_originx#(l#, 40)
x# = linetrans_originy#(l#, 12)
PRINT linetrans_originx(l#); " "; linetrans_originy(l#)
x# = linetrans_originx#(l#, -2)
PRINT " "; linetrans_originx(l#); " "; linetrans_originy(l#)
x# = linetrans_fuzzyamount#(l#, 3)
PRINT " "; linetrans_fuzzyamount(l#)
x# = linetrans_fuzzyamount#(l#, 0.25)
PRINTLN " "; linetrans_fuzzyamount(l#)
PRINT same(magnifytrans_centerx#(m#, -500), m#); " "; magnifytrans_error(); " "; magnifytrans_centerx(m#); " "; magnifytrans_centery(m#)
x# = magnifytrans_centery#(m#, 0.5)
PRINTLN " "; magnifytrans_centerx(m#); " "; magnifytrans_centery(m#)
x# = droptrans_randomseed#(d#, 0.1)
PRINTLN droptrans_randomseed(d#)

PRINTLN "-- progress and enabled"
x# = droptrans_progress#(d#, 0.4)
PRINT droptrans_progress(d#)
x# = brighttrans_progress#(b#, 75)
PRINT " "; brighttrans_progress(b#)
x# = droptrans_enabled#(d#, 0.5)
PRINT " "; droptrans_enabled(d#)
x# = droptrans_enabled#(d#, 0)
PRINTLN " "; droptrans_enabled(d#)

PRINTLN "-- checks: style C0"
PRINTLN same(brighttrans_progress#(nil#, 1), nil#); " "; report$(brighttrans_error(), brighttrans_errormsg$())
PRINTLN brighttrans_progress(cr#); " "; report$(brighttrans_error(), brighttrans_errormsg$())
PRINTLN same(brighttrans#(nil#), nil#); " "; report$(brighttrans_error(), brighttrans_errormsg$())
PRINTLN same(brighttrans#(dict#()), nil#); " "; report$(brighttrans_error(), brighttrans_errormsg$())
PRINTLN same(brighttrans_target#(b#, nil#), nil#); " "; report$(brighttrans_error(), brighttrans_errormsg$())
PRINTLN same(brighttrans_target#(b#, w#), nil#); " "; report$(brighttrans_error(), brighttrans_errormsg$())
PRINTLN same(brighttrans_loadtarget#(b#, "missing.png"), nil#); " "; report$(brighttrans_error(), brighttrans_errormsg$())
PRINTLN same(brighttrans_loadtarget#(b#, ""), nil#); " "; report$(brighttrans_error(), brighttrans_errormsg$())
PRINTLN same(brighttrans_loadtarget#(b#, "broken.png"), nil#); " "; report$(brighttrans_error(), brighttrans_errormsg$())
PRINTLN same(brighttrans_loadtarget#(b#, "http://127.0.0.1:1/x.png"), nil#); " "; report$(brighttrans_error(), brighttrans_errormsg$())

PRINTLN "-- checks: style C1"
PRINTLN same(droptrans_randomseed#(nil#, 1), nil#); " "; report$(droptrans_error(), droptrans_errormsg$())
PRINTLN linetrans_fuzzyamount(m#); " "; report$(linetrans_error(), linetrans_errormsg$())
PRINTLN same(crumpletrans#(nil#), nil#); " "; report$(crumpletrans_error(), crumpletrans_errormsg$())
PRINTLN same(crumpletrans#(dict#()), nil#); " "; report$(crumpletrans_error(), crumpletrans_errormsg$())
PRINTLN same(crumpletrans_target#(cr#, nil#), nil#); " "; report$(crumpletrans_error(), crumpletrans_errormsg$())
PRINTLN same(linetrans_target#(l#, w#), nil#); " "; report$(linetrans_error(), linetrans_errormsg$())
PRINTLN same(linetrans_target#(l#, crumpletrans_target#(cr#)), l#); " "; linetrans_error()
PRINTLN same(magnifytrans_loadtarget#(m#, "missing.png"), nil#); " "; report$(magnifytrans_error(), magnifytrans_errormsg$())
PRINTLN same(magnifytrans_loadtarget#(m#, ""), nil#); " "; report$(magnifytrans_error(), magnifytrans_errormsg$())
PRINTLN same(droptrans_loadtarget#(d#, "http://127.0.0.1:1/x.png"), nil#); " "; report$(droptrans_error(), droptrans_errormsg$())
PRINTLN same(linetrans_loadtarget#(l#, "broken.png"), nil#); " "; report$(linetrans_error(), linetrans_errormsg$())
PRINTLN crumpletrans_free(cr#); " "; crumpletrans_free(cr#); " "; report$(crumpletrans_error(), crumpletrans_errormsg$())
PRINTLN magnifytrans_free(nil#); " "; report$(magnifytrans_error(), magnifytrans_errormsg$())

PRINTLN "-- texts of the codes"
FOR i = 0 TO 8
  PRINT brighttrans_strerror$(i); "; "
NEXT
PRINTLN ""
FOR i = 0 TO 8
  PRINT droptrans_strerror$(i); "; "
NEXT
PRINTLN ""
PRINTLN linetrans_strerror$(-1); " / "; magnifytrans_strerror$(2); " / "; crumpletrans_strerror$(6.5)
