' Colour key, monochrome, contrast, hue adjust, invert and sepia: new-effect
' values, clamps, colour texts and the error state of each family
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION

w# = form#()
c# = rectangle#(w#, 20, 20, 100, 60)
nil# = pointer#(0)

PRINTLN "-- new effects"
k# = colorkey#(c#)
m# = monochrome#(c#)
ct# = contrast#(c#)
h# = hueadjust#(c#)
iv# = invert#(c#)
s# = sepia#(c#)
PRINTLN classname$(k#); " "; classname$(m#); " "; classname$(ct#); " "; classname$(h#); " "; classname$(iv#); " "; classname$(s#)
PRINTLN colorkey_tolerance(k#); " "; colorkey_color$(k#); " "; colorkey_enabled(k#)
PRINTLN contrast_contrast(ct#); " "; contrast_brightness(ct#); " "; hueadjust_hue(h#); " "; sepia_amount(s#)
PRINTLN monochrome_enabled(m#); invert_enabled(iv#); " ["; invert_trigger$(iv#); "]"

PRINTLN "-- clamps"
PRINT same(contrast_contrast#(ct#, 3), ct#); " "; contrast_contrast(ct#)
x# = contrast_contrast#(ct#, -1)
PRINTLN " "; contrast_contrast(ct#); " "; contrast_error()
x# = contrast_brightness#(ct#, 5)
PRINT contrast_brightness(ct#)
x# = contrast_brightness#(ct#, -5)
PRINTLN " "; contrast_brightness(ct#); " "; contrast_error()
x# = contrast_brightness#(ct#, 0.1)
PRINTLN contrast_brightness(ct#)
x# = hueadjust_hue#(h#, 2)
PRINT hueadjust_hue(h#)
x# = hueadjust_hue#(h#, -1.5)
PRINT " "; hueadjust_hue(h#)
x# = hueadjust_hue#(h#, 0.25)
PRINTLN " "; hueadjust_hue(h#); " "; hueadjust_error()
x# = sepia_amount#(s#, 1.5)
PRINT sepia_amount(s#)
x# = sepia_amount#(s#, 0.3)
PRINT " "; sepia_amount(s#)
x# = sepia_amount#(s#, 0.5)
PRINTLN " "; sepia_amount(s#); " "; sepia_error()
x# = colorkey_tolerance#(k#, -0.2)
PRINT colorkey_tolerance(k#)
x# = colorkey_tolerance#(k#, 7)
PRINTLN " "; colorkey_tolerance(k#); " "; colorkey_error()

PRINTLN "-- key colours"
PRINTLN same(colorkey_color#(k#, "#00FF00"), k#); " "; colorkey_color$(k#)
x# = colorkey_color#(k#, "RED")
PRINTLN colorkey_color$(k#)
x# = colorkey_color#(k#, " #80112233 ")
PRINTLN colorkey_color$(k#)
x# = colorkey_color#(k#, "transparent")
PRINTLN colorkey_color$(k#)
PRINTLN same(colorkey_color#(k#, "no such colour"), k#); " "; colorkey_color$(k#); " "; colorkey_error()

PRINTLN "-- frame"
x# = invert_enabled#(iv#, 0.5)
PRINT invert_enabled(iv#)
x# = invert_enabled#(iv#, -1)
PRINTLN " "; invert_enabled(iv#)
x# = monochrome_trigger#(m#, "IsMouseOver=True")
PRINTLN monochrome_trigger$(m#)
PRINTLN invert_strerror$(6); " / "; colorkey_strerror$(6); " / "; colorkey_strerror$(7)
PRINTLN sepia_strerror$(0); " / "; sepia_strerror$(2.9); " / "; sepia_strerror$(8); " / "; sepia_strerror$(-1)
PRINTLN hueadjust_strerror$(1); " / "; hueadjust_strerror$(3); " / "; hueadjust_strerror$(4); " / "; hueadjust_strerror$(5)

PRINTLN "-- checks"
PRINTLN same(contrast_contrast#(k#, 1), nil#); " "; contrast_error(); " "; contrast_errormsg$(); " "; colorkey_error()
PRINTLN invert_enabled(s#); " "; invert_error(); " "; invert_errormsg$()
PRINTLN colorkey_color$(nil#); "|"; colorkey_error(); " "; colorkey_errormsg$()
PRINTLN same(sepia#(nil#), nil#); " "; sepia_error(); " "; sepia_errormsg$()
PRINTLN same(monochrome#(dict#()), nil#); " "; monochrome_error(); " "; monochrome_errormsg$()
' a timer and another effect are parents too
t# = timer#()
PRINTLN same(invert#(t#), nil#); same(invert#(s#), nil#); " "; invert_error()
PRINTLN sepia_error(); " "; sepia_errormsg$(); " "; sepia_clearerror()
PRINTLN "free "; sepia_free(s#); " "; sepia_free(s#); " "; sepia_error(); " "; sepia_errormsg$()
x# = sepia_amount#(s#, 1)
PRINTLN sepia_error(); " "; sepia_errormsg$(); " "; sepia_error()
PRINTLN sepia_clearerror(); " "; sepia_error(); " ["; sepia_errormsg$(); "]"
' effects go with their parent
PRINTLN rectangle_free(c#); " "; colorkey_tolerance(k#); " "; colorkey_error(); " "; colorkey_errormsg$()
PRINTLN hueadjust_free(h#); " "; hueadjust_errormsg$()
