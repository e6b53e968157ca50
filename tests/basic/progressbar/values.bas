' Progress bars: what the creators make, the range (clamped, ordered,
' snapped to a bound, sticky when it widens again), the orientation that
' swaps width and height, and the integer and flag rules
FUNCTION geometry$(b#)
  RETURN str$(progressbar_x(b#)) + "," + str$(progressbar_y(b#)) + "," + str$(progressbar_width(b#)) + "," + str$(progressbar_height(b#))
ENDFUNCTION
FUNCTION exact(v, t)
  IF v = t THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION range$(b#)
  RETURN str$(progressbar_min(b#)) + ".." + str$(progressbar_max(b#)) + " = " + str$(progressbar_value(b#))
ENDFUNCTION

w# = form#("bars", 400, 300)
a# = progressbar#(w#)
PRINTLN geometry$(a#); " "; range$(a#); " orientation "; progressbar_orientation(a#); " "; classname$(a#)
b# = progressbar#(w#, 10, 20, 150.5, 12)
PRINTLN geometry$(b#); " "; range$(b#)
PRINTLN "visible "; progressbar_visible(a#); " enabled "; progressbar_enabled(a#); " hittest "; progressbar_hittest(a#); " dragmode "; progressbar_dragmode(a#); " tag "; progressbar_tag(a#); " align "; progressbar_align(a#)
' the value within the range: no error either way
x# = progressbar_value#(a#, 150)
PRINT progressbar_value(a#)
x# = progressbar_value#(a#, -5)
PRINT " "; progressbar_value(a#)
x# = progressbar_value#(a#, 37.25)
PRINT " "; progressbar_value(a#)
x# = progressbar_value#(a#, 0.1)
PRINTLN " "; progressbar_value(a#); " "; progressbar_error()
' within 1e-12 of a bound is the bound
x# = progressbar_value#(a#, 100 - 1e-13)
PRINT exact(progressbar_value(a#), 100)
x# = progressbar_value#(a#, 1e-13)
PRINT " "; exact(progressbar_value(a#), 0)
x# = progressbar_value#(a#, 100 - 1e-9)
PRINTLN " "; exact(progressbar_value(a#), 100)
' a narrower range clamps the value, a wider one does not give it back
x# = progressbar_value#(a#, 80)
x# = progressbar_max#(a#, 50)
PRINT range$(a#)
x# = progressbar_max#(a#, 100)
PRINTLN " -> "; range$(a#)
x# = progressbar_min#(a#, 60)
PRINT range$(a#)
x# = progressbar_min#(a#, 0)
PRINTLN " -> "; range$(a#)
' a bound set past the other stops at it
x# = progressbar_min#(a#, 200)
PRINT range$(a#)
x# = progressbar_min#(a#, 0)
x# = progressbar_max#(a#, -10)
PRINTLN " / "; range$(a#)
x# = progressbar_max#(a#, 1e300)
x# = progressbar_value#(a#, 5e299)
PRINT range$(a#)
x# = progressbar_min#(a#, -1e300)
x# = progressbar_max#(a#, 1)
x# = progressbar_value#(a#, sqr(-1))
PRINTLN " / NaN changes nothing: "; range$(a#)
' orientation: 1 (truncated) is vertical and swaps width and height once
x# = progressbar_orientation#(a#, 1)
PRINT progressbar_orientation(a#); " "; geometry$(a#)
x# = progressbar_orientation#(a#, 1.9)
PRINT " / "; progressbar_orientation(a#); " "; geometry$(a#)
x# = progressbar_orientation#(a#, 2)
PRINTLN " / "; progressbar_orientation(a#); " "; geometry$(a#)
FOR i = 1 TO 4
  READ n
  x# = progressbar_orientation#(b#, 1)
  x# = progressbar_orientation#(b#, n)
  PRINT n; " -> "; progressbar_orientation(b#); "; "
NEXT
PRINTLN ""
DATA 0.9, -1, 1.5, -1.5
' integers truncate, flags are any number but 0 (NaN included)
x# = progressbar_visible#(b#, 0.4)
PRINT "visible "; progressbar_visible(b#)
x# = progressbar_visible#(b#, 0)
PRINT " "; progressbar_visible(b#)
x# = progressbar_hittest#(b#, sqr(-1))
PRINT " hittest "; progressbar_hittest(b#)
x# = progressbar_dragmode#(b#, -0.1)
PRINT " dragmode "; progressbar_dragmode(b#)
x# = progressbar_align#(b#, 9.9)
PRINT " align "; progressbar_align(b#)
x# = progressbar_align#(b#, 5)
PRINT " "; progressbar_align(b#)
x# = progressbar_tag#(b#, -2.7)
PRINTLN " tag "; progressbar_tag(b#)
' geometry in single precision
x# = progressbar_bounds#(b#, 1, 2, 3, 4)
PRINT geometry$(b#)
x# = progressbar_move#(b#, 0.1, 6)
x# = progressbar_size#(b#, 70, 25)
PRINT " "; geometry$(b#)
x# = progressbar_margin#(b#, 4)
x# = progressbar_marginbottom#(b#, 9)
PRINTLN " margins "; progressbar_marginleft(b#); progressbar_margintop(b#); progressbar_marginright(b#); progressbar_marginbottom(b#)
x# = progressbar_opacity#(b#, 0.3)
PRINTLN "opacity "; progressbar_opacity(b#); " "; progressbar_error()
