' Fill RGB, fill, mask to alpha, normal blend, bloom and gloom: new-effect
' values, colour numbers, clamps, the blend target and the error state
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION

w# = form#()
c# = rectangle#(w#, 20, 20, 100, 60)
nil# = pointer#(0)

PRINTLN "-- fills"
fr# = fillrgb#(c#)
f# = fill#(c#)
PRINTLN classname$(fr#); " "; fillrgb_color(fr#); " "; classname$(f#); " "; fill_color(f#)
x# = fill_color#(f#, 255.9)
PRINT fill_color(f#)
x# = fill_color#(f#, 4294967296)
PRINT " "; fill_color(f#)
x# = fill_color#(f#, -1)
PRINT " "; fill_color(f#)
x# = fill_color#(f#, -2.5)
PRINTLN " "; fill_color(f#); " "; fill_error()
PRINTLN same(fillrgb_color#(fr#, 4278255360), fr#); " "; fillrgb_color(fr#)
x# = fillrgb_color#(fr#, 4294967296 + 16711680)
PRINT fillrgb_color(fr#)
x# = fillrgb_color#(fr#, 1E300)
PRINTLN " "; same(x#, fr#); " "; fillrgb_error()
PRINTLN fill_strerror$(6); " / "; fill_strerror$(7); " / "; fillrgb_strerror$(7)

PRINTLN "-- mask to alpha"
m# = mask2a#(c#)
PRINTLN classname$(m#); " "; mask2a_enabled(m#); " "; mask2a_error()
x# = mask2a_enabled#(m#, 0)
PRINTLN mask2a_enabled(m#); " "; mask2a_strerror$(6)

PRINTLN "-- bloom and gloom"
b# = bloom#(c#)
g# = gloom#(c#)
PRINTLN classname$(b#); " "; bloom_bloomintensity(b#); " "; bloom_baseintensity(b#); " "; bloom_bloomsaturation(b#); " "; bloom_basesaturation(b#)
PRINTLN classname$(g#); " "; gloom_gloomintensity(g#); " "; gloom_baseintensity(g#); " "; gloom_gloomsaturation(g#); " "; gloom_basesaturation(g#)
x# = bloom_baseintensity#(b#, 2)
PRINT bloom_baseintensity(b#)
x# = bloom_baseintensity#(b#, -1)
PRINT " "; bloom_baseintensity(b#)
x# = bloom_bloomintensity#(b#, 0.1)
PRINT " "; bloom_bloomintensity(b#)
x# = bloom_bloomsaturation#(b#, 9)
x# = bloom_basesaturation#(b#, -9)
PRINTLN " "; bloom_bloomsaturation(b#); " "; bloom_basesaturation(b#); " "; bloom_error()
x# = gloom_gloomsaturation#(g#, 0.25)
PRINT gloom_gloomsaturation(g#)
x# = gloom_gloomintensity#(g#, 3)
x# = gloom_baseintensity#(g#, -3)
x# = gloom_basesaturation#(g#, 0.75)
PRINTLN " "; gloom_gloomintensity(g#); " "; gloom_baseintensity(g#); " "; gloom_basesaturation(g#); " "; gloom_error()

PRINTLN "-- blend"
bl# = blend#(c#)
PRINTLN classname$(bl#); " "; blend_enabled(bl#)
PRINTLN same(blend_target#(bl#, nil#), nil#); " "; blend_error(); " "; blend_errormsg$()
r# = rectangle#(w#, 0, 0, 10, 10)
PRINTLN same(blend_target#(bl#, r#), nil#); " "; blend_error(); " "; blend_errormsg$()
l# = label#(w#, "text")
PRINTLN same(blend_target#(bl#, l#), nil#); " "; blend_error(); " "; blend_errormsg$()
i# = image#(w#)
PRINTLN same(blend_target#(bl#, i#), bl#); " "; blend_error(); " ["; blend_errormsg$(); "]"
png$ = "iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAYAAACddGYaAAAAGElEQVR4nGP4z8DwHwwZ/gNJIGAACQABAKB5CvZ9BUhnAAAAAElFTkSuQmCC"
n = b64decodefile(png$, "small.png")
x# = image_load#(i#, "small.png")
PRINTLN same(blend_target#(bl#, i#), bl#); " "; blend_error()
PRINTLN image_free(i#)
PRINTLN same(blend_target#(bl#, i#), nil#); " "; blend_error(); " "; blend_errormsg$()
PRINTLN same(blend_target#(f#, i#), nil#); " "; blend_error(); " "; blend_errormsg$()
PRINTLN same(blend_target#(nil#, i#), nil#); " "; blend_error(); " "; blend_errormsg$()
PRINTLN blend_strerror$(6); " / "; blend_strerror$(7); " / "; blend_strerror$(8)

PRINTLN "-- checks"
PRINTLN same(bloom_bloomintensity#(g#, 1), nil#); " "; bloom_error(); " "; bloom_errormsg$(); " "; gloom_error()
PRINTLN gloom_basesaturation(nil#); " "; gloom_error(); " "; gloom_errormsg$()
PRINTLN same(fill#(nil#), nil#); " "; fill_error(); " "; fill_errormsg$()
PRINTLN same(fillrgb#(dict#()), nil#); " "; fillrgb_error(); " "; fillrgb_errormsg$()
PRINTLN fill_color(fr#); " "; fill_error(); " "; fill_errormsg$(); " "; fillrgb_error()
PRINTLN "free "; bloom_free(b#); " "; bloom_free(b#); " "; bloom_error(); " "; bloom_errormsg$()
PRINTLN form_free(w#); " "; blend_enabled(bl#); " "; blend_error(); " "; blend_errormsg$()
