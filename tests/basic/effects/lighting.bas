' Bevel, inner glow and reflection: creation values, angle, integer and
' colour-text rules, the class's own ranges, codes and texts
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION

w# = form#()
c# = rectangle#(w#, 20, 20, 100, 60)
nil# = pointer#(0)

PRINTLN "-- bevel"
b# = bevel#(c#)
PRINTLN classname$(b#); " "; bevel_direction(b#); " "; bevel_size(b#); " "; bevel_enabled(b#); " ["; bevel_trigger$(b#); "]"
PRINTLN same(bevel_direction#(b#, -30), b#); " "; bevel_direction(b#); " "; bevel_error()
x# = bevel_direction#(b#, 360)
PRINT bevel_direction(b#)
x# = bevel_direction#(b#, 725.5)
PRINT " "; bevel_direction(b#)
x# = bevel_direction#(b#, 359.5)
PRINT " "; bevel_direction(b#)
x# = bevel_direction#(b#, 1E300)
PRINTLN " "; bevel_direction(b#); " "; bevel_error()
x# = bevel_size#(b#, 9.99)
PRINT bevel_size(b#)
x# = bevel_size#(b#, 12)
PRINT " "; bevel_size(b#)
x# = bevel_size#(b#, -4)
PRINTLN " "; bevel_size(b#); " "; bevel_error()
PRINTLN bevel_strerror$(5); " / "; bevel_strerror$(6)

PRINTLN "-- inner glow"
g# = innerglow#(c#)
PRINTLN classname$(g#); " "; innerglow_color$(g#); " "; innerglow_softness(g#); " "; innerglow_opacity(g#)
x# = innerglow_color#(g#, "red")
PRINT innerglow_color$(g#)
x# = innerglow_color#(g#, "#00FF00")
PRINT " "; innerglow_color$(g#)
x# = innerglow_color#(g#, "#80FF0000")
PRINT " "; innerglow_color$(g#)
PRINTLN " "; same(innerglow_color#(g#, "nocolour"), g#); " "; innerglow_color$(g#); " "; innerglow_error()
x# = innerglow_softness#(g#, 12)
x# = innerglow_opacity#(g#, -0.5)
PRINTLN innerglow_softness(g#); " "; innerglow_opacity(g#)
x# = innerglow_softness#(g#, 2.5)
x# = innerglow_opacity#(g#, 0.25)
PRINTLN innerglow_softness(g#); " "; innerglow_opacity(g#)
PRINTLN innerglow_strerror$(6); " / "; innerglow_strerror$(7)

PRINTLN "-- reflection"
r# = reflection#(c#)
PRINTLN classname$(r#); " "; reflection_length(r#); " "; reflection_opacity(r#); " "; reflection_offset(r#)
x# = reflection_length#(r#, 1.5)
x# = reflection_opacity#(r#, 2)
PRINTLN reflection_length(r#); " "; reflection_opacity(r#)
x# = reflection_length#(r#, 0)
PRINT reflection_length(r#)
x# = reflection_length#(r#, 0.05)
PRINTLN " "; reflection_length(r#); " "; reflection_error()
x# = reflection_offset#(r#, -7)
PRINT reflection_offset(r#)
x# = reflection_offset#(r#, 2.9)
PRINT " "; reflection_offset(r#)
x# = reflection_offset#(r#, 500)
PRINT " "; reflection_offset(r#)
x# = reflection_offset#(r#, 4294967296 + 12)
PRINTLN " "; reflection_offset(r#)
PRINTLN reflection_strerror$(6)

PRINTLN "-- checks"
PRINTLN same(bevel_size#(g#, 3), nil#); " "; bevel_error(); " "; bevel_errormsg$()
PRINTLN innerglow_error(); " "; reflection_error()
PRINTLN innerglow_color$(nil#); "|"; innerglow_error(); " "; innerglow_errormsg$()
PRINTLN reflection_offset(b#); " "; reflection_errormsg$()
PRINTLN same(bevel#(nil#), nil#); " "; bevel_error(); " "; bevel_errormsg$()
PRINTLN same(innerglow#(dict#()), nil#); " "; innerglow_error(); " "; innerglow_errormsg$()
x# = innerglow_enabled#(g#, 0.5)
PRINTLN "enabled "; innerglow_enabled(g#); " "; innerglow_error()
x# = reflection_trigger#(r#, "IsMouseOver=True")
PRINTLN reflection_trigger$(r#)
PRINTLN "free "; reflection_free(r#); " "; reflection_free(r#); " "; reflection_error(); " "; reflection_errormsg$()
PRINTLN rectangle_free(c#); " "; bevel_size(b#); " "; bevel_errormsg$()
