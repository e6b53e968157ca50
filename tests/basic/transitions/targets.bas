' Transition targets: bitmaps, image controls and files, with the codes and
' texts of the units that check what they are given (blind, circle,
' dissolve, fade) and of the swipe transition, which does not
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
i# = image#(w#, 0, 0, 30, 20)
nil# = pointer#(0)
f# = fadetrans#(c#)
sw# = swipetrans#(c#)
b# = blindtrans#(c#)
' 3 x 2: red, green, blue / white, black, transparent
png$ = "iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAYAAACddGYaAAAAGElEQVR4nGP4z8DwHwwZ/gNJIGAACQABAKB5CvZ9BUhnAAAAAElFTkSuQmCC"
n = b64decodefile(png$, "small.png")
n = b64decodefile("bm90IGEgcGljdHVyZQ==", "broken.png")

PRINTLN "-- the target bitmap belongs to the effect and is never nil"
t# = fadetrans_target#(f#)
PRINTLN same(t#, nil#); " "; classname$(t#); " "; same(fadetrans_target#(f#), t#); " "; fadetrans_error()
PRINTLN same(swipetrans_target#(sw#), nil#); " "; swipetrans_error()

PRINTLN "-- files"
PRINTLN same(fadetrans_loadtarget#(f#, "small.png"), f#); " "; report$(fadetrans_error(), fadetrans_errormsg$())
PRINTLN same(swipetrans_loadtarget#(sw#, "small.png"), sw#); " "; report$(swipetrans_error(), swipetrans_errormsg$())
PRINTLN same(fadetrans_loadtarget#(f#, "missing.png"), nil#); " "; report$(fadetrans_error(), fadetrans_errormsg$())
PRINTLN same(swipetrans_loadtarget#(sw#, "missing.png"), nil#); " "; report$(swipetrans_error(), swipetrans_errormsg$())
PRINTLN same(fadetrans_loadtarget#(f#, ""), nil#); " "; report$(fadetrans_error(), fadetrans_errormsg$())
PRINTLN same(blindtrans_loadtarget#(b#, ""), nil#); " "; report$(blindtrans_error(), blindtrans_errormsg$())
PRINTLN same(swipetrans_loadtarget#(sw#, ""), nil#); " "; report$(swipetrans_error(), swipetrans_errormsg$())
PRINTLN same(fadetrans_loadtarget#(f#, "broken.png"), nil#); " "; fadetrans_error(); " "; fadetrans_errormsg$()
PRINTLN same(swipetrans_loadtarget#(sw#, "broken.png"), nil#); " "; swipetrans_error(); " "; swipetrans_errormsg$()
' the name is not trimmed, and "\" separates folders
PRINTLN same(fadetrans_loadtarget#(f#, " small.png"), nil#); " "; fadetrans_error()
n = mkdir("sub")
n = b64decodefile(png$, "sub/pic.png")
PRINTLN same(fadetrans_loadtarget#(f#, "sub\pic.png"), f#); " "; fadetrans_error()

PRINTLN "-- bitmaps are copied"
PRINTLN same(blindtrans_target#(b#, t#), b#); " "; blindtrans_error()
PRINTLN same(swipetrans_target#(sw#, blindtrans_target#(b#)), sw#); " "; swipetrans_error()
' nil empties the checked units' target, and is refused by the swipe
PRINTLN same(fadetrans_target#(f#, nil#), f#); " "; report$(fadetrans_error(), fadetrans_errormsg$())
PRINTLN same(swipetrans_target#(sw#, nil#), nil#); " "; report$(swipetrans_error(), swipetrans_errormsg$())
' an object that is no bitmap
PRINTLN same(fadetrans_target#(f#, w#), nil#); " "; report$(fadetrans_error(), fadetrans_errormsg$())
PRINTLN same(swipetrans_target#(sw#, w#), nil#); " "; report$(swipetrans_error(), swipetrans_errormsg$())
PRINTLN same(swipetrans_target#(sw#, dict#()), nil#); " "; swipetrans_error()

PRINTLN "-- image controls"
PRINTLN same(fadetrans_targetfromimage#(f#, i#), f#); " "; fadetrans_error()
n = image_load(i#, "small.png")
PRINTLN same(swipetrans_targetfromimage#(sw#, i#), sw#); " "; swipetrans_error()
PRINTLN same(fadetrans_targetfromimage#(f#, nil#), nil#); " "; report$(fadetrans_error(), fadetrans_errormsg$())
PRINTLN same(swipetrans_targetfromimage#(sw#, nil#), nil#); " "; report$(swipetrans_error(), swipetrans_errormsg$())
PRINTLN same(fadetrans_targetfromimage#(f#, c#), nil#); " "; report$(fadetrans_error(), fadetrans_errormsg$())
PRINTLN same(swipetrans_targetfromimage#(sw#, c#), nil#); " "; report$(swipetrans_error(), swipetrans_errormsg$())

PRINTLN "-- a target dies with its effect"
PRINTLN fadetrans_free(f#); " "; same(blindtrans_target#(b#, t#), nil#); " "; report$(blindtrans_error(), blindtrans_errormsg$())
PRINTLN same(swipetrans_target#(sw#, t#), nil#); " "; report$(swipetrans_error(), swipetrans_errormsg$())
PRINTLN same(circletrans_targetfromimage#(circletrans#(c#), i#), nil#); " "; circletrans_error()
n = image_free(i#)
PRINTLN same(circletrans_targetfromimage#(circletrans#(c#), i#), nil#); " "; report$(circletrans_error(), circletrans_errormsg$())
