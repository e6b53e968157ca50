' The pixelate, rotate-crumple, saturate, shape, swirl, water, wave, wiggle
' and ripple transitions: the class's own values, parameters kept in the
' class's ranges, the bare messages of style C2, and the swirl transition,
' which the runtime-object registry holds as well as its parent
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

PRINTLN "-- new effects start with the class's values"
p# = pixelatetrans#(c#)
r# = rotcrumpletrans#(c#)
sa# = saturatrans#(c#)
sh# = shapetrans#(c#)
sw# = swirltrans#(c#)
wa# = watertrans#(c#)
wv# = wavetrans#(c#)
wi# = wiggletrans#(c#)
ri# = rippletrans#(c#)
PRINTLN classname$(p#); " "; pixelatetrans_progress(p#); " "; pixelatetrans_enabled(p#)
PRINTLN classname$(r#); " "; rotcrumpletrans_progress(r#); " "; rotcrumpletrans_randomseed(r#)
PRINTLN classname$(sa#); " "; saturatrans_progress(sa#)
PRINTLN classname$(sh#); " "; shapetrans_progress(sh#); " "; shapetrans_randomseed(sh#)
PRINTLN classname$(sw#); " "; swirltrans_progress(sw#); " "; swirltrans_strength(sw#)
PRINTLN classname$(wa#); " "; watertrans_progress(wa#); " "; watertrans_randomseed(wa#)
PRINTLN classname$(wv#); " "; wavetrans_progress(wv#)
PRINTLN classname$(wi#); " "; wiggletrans_progress(wi#); " "; wiggletrans_randomseed(wi#)
PRINTLN classname$(ri#); " "; rippletrans_progress(ri#); " "; rippletrans_error()

PRINTLN "-- parameters: passed on unchanged, kept in the class's ranges"
PRINT same(swirltrans_strength#(sw#, 25), sw#); " "; swirltrans_error(); " "; swirltrans_strength(sw#)
x# = swirltrans_strength#(sw#, 2.5)
PRINTLN " "; swirltrans_strength(sw#)
x# = shapetrans_randomseed#(sh#, -1)
x# = watertrans_randomseed#(wa#, 0.6)
x# = wiggletrans_randomseed#(wi#, 3)
x# = rotcrumpletrans_randomseed#(r#, 0.125)
PRINTLN shapetrans_randomseed(sh#); " "; watertrans_randomseed(wa#); " "; wiggletrans_randomseed(wi#); " "; rotcrumpletrans_randomseed(r#)

PRINTLN "-- progress and enabled"
x# = rippletrans_progress#(ri#, 0.4)
PRINT rippletrans_progress(ri#)
x# = wavetrans_progress#(wv#, 12.5)
PRINT " "; wavetrans_progress(wv#)
x# = saturatrans_enabled#(sa#, -0.5)
PRINT " "; saturatrans_enabled(sa#)
x# = saturatrans_enabled#(sa#, 0)
PRINTLN " "; saturatrans_enabled(sa#)

PRINTLN "-- checks name the built-in and nothing else"
PRINTLN same(pixelatetrans_progress#(nil#, 0.5), nil#); " "; report$(pixelatetrans_error(), pixelatetrans_errormsg$())
PRINTLN same(pixelatetrans_progress#(wv#, 0.5), nil#); " "; report$(pixelatetrans_error(), pixelatetrans_errormsg$())
PRINTLN same(saturatrans#(nil#), nil#); " "; report$(saturatrans_error(), saturatrans_errormsg$())
PRINTLN same(shapetrans#(dict#()), nil#); " "; report$(shapetrans_error(), shapetrans_errormsg$())
PRINTLN wiggletrans_free(nil#); " "; report$(wiggletrans_error(), wiggletrans_errormsg$())
PRINTLN same(watertrans_target#(wa#, nil#), nil#); " "; report$(watertrans_error(), watertrans_errormsg$())
PRINTLN same(wiggletrans_loadtarget#(wi#, "missing.png"), nil#); " "; report$(wiggletrans_error(), wiggletrans_errormsg$())
PRINTLN same(wiggletrans_loadtarget#(wi#, ""), nil#); " "; report$(wiggletrans_error(), wiggletrans_errormsg$())
PRINTLN same(rippletrans_loadtarget#(ri#, "http://127.0.0.1:1/x.png"), nil#); " "; report$(rippletrans_error(), rippletrans_errormsg$())
PRINTLN same(rotcrumpletrans_target#(r#, wavetrans_target#(wv#)), r#); " "; rotcrumpletrans_error()

PRINTLN "-- swirl transitions: freed through the registry, or with their parent"
sw2# = swirltrans#(c#)
PRINTLN same(sw2#, sw#); " "; swirltrans_free(sw#); " "; swirltrans_error()
PRINTLN swirltrans_progress(sw#); " "; report$(swirltrans_error(), swirltrans_errormsg$())
PRINTLN swirltrans_progress(sw2#); " "; swirltrans_error()
PRINTLN swirltrans_free(sw#); " "; report$(swirltrans_error(), swirltrans_errormsg$())
PRINTLN same(swirltrans#(nil#), nil#); " "; report$(swirltrans_error(), swirltrans_errormsg$())
PRINTLN same(swirltrans#(dict#()), nil#); " "; report$(swirltrans_error(), swirltrans_errormsg$())
' the parent goes first: its swirl leaves the registry with it
PRINTLN rectangle_free(c#); " "; swirltrans_enabled(sw2#); " "; report$(swirltrans_error(), swirltrans_errormsg$())
PRINTLN swirltrans_free(sw2#); " "; report$(swirltrans_error(), swirltrans_errormsg$())
' one left for the registry to free at the end of the run
last# = swirltrans#(w#)
PRINTLN swirltrans_enabled(last#); " "; swirltrans_error()

PRINTLN "-- texts of the codes"
FOR i = 0 TO 8
  PRINT wavetrans_strerror$(i); "; "
NEXT
PRINTLN ""
PRINTLN rotcrumpletrans_strerror$(2); " / "; wavetrans_strerror$(2); " / "; rippletrans_strerror$(-1); " / "; rippletrans_strerror$(0.7)
