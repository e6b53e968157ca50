' Track bars: what the creators make, the range with its step frequency
' (multiples counted from 0, then held within the range), the orientation,
' focus defaults and the integer and flag rules
FUNCTION geometry$(b#)
  RETURN str$(trackbar_x(b#)) + "," + str$(trackbar_y(b#)) + "," + str$(trackbar_width(b#)) + "," + str$(trackbar_height(b#))
ENDFUNCTION
FUNCTION range$(b#)
  RETURN str$(trackbar_min(b#)) + ".." + str$(trackbar_max(b#)) + " = " + str$(trackbar_value(b#))
ENDFUNCTION

w# = form#("bars", 400, 300)
a# = trackbar#(w#)
PRINTLN geometry$(a#); " "; range$(a#); " frequency "; trackbar_frequency(a#); " orientation "; trackbar_orientation(a#); " "; classname$(a#)
b# = trackbar#(w#, 10, 20, 200, 30)
PRINTLN geometry$(b#); " canfocus "; trackbar_canfocus(a#); " focused "; trackbar_isfocused(a#); " taborders "; trackbar_taborder(a#); trackbar_taborder(b#)
' the range table
x# = trackbar_value#(a#, 150)
PRINT trackbar_value(a#)
x# = trackbar_value#(a#, -5)
PRINT " "; trackbar_value(a#)
x# = trackbar_value#(a#, 37.25)
PRINTLN " "; trackbar_value(a#); " "; trackbar_error()
x# = trackbar_min#(a#, 200)
PRINT range$(a#)
x# = trackbar_min#(a#, 0)
x# = trackbar_max#(a#, -10)
PRINT " / "; range$(a#)
x# = trackbar_max#(a#, 100)
x# = trackbar_value#(a#, 80)
x# = trackbar_max#(a#, 50)
x# = trackbar_max#(a#, 100)
PRINTLN " / "; range$(a#)
' frequency: the value inside the range goes to the nearest multiple
x# = trackbar_frequency#(a#, 10)
PRINT trackbar_frequency(a#); ": "; range$(a#)
FOR i = 1 TO 7
  READ v
  x# = trackbar_value#(a#, v)
  PRINT "; "; v; " -> "; trackbar_value(a#)
NEXT
PRINTLN ""
DATA 23, 27, 25, -24, 99, 100, 4.9999
' multiples from 0, not from the minimum; the ends stay where they are
x# = trackbar_min#(a#, 3)
x# = trackbar_max#(a#, 97)
PRINT range$(a#)
x# = trackbar_value#(a#, 3)
PRINT "; 3 -> "; trackbar_value(a#)
x# = trackbar_value#(a#, 4)
PRINT "; 4 -> "; trackbar_value(a#)
x# = trackbar_value#(a#, 96)
PRINTLN "; 96 -> "; trackbar_value(a#)
' a new frequency applies to the value there is; a negative one is 0
x# = trackbar_frequency#(a#, 0)
x# = trackbar_value#(a#, 42)
x# = trackbar_frequency#(a#, 25)
PRINT range$(a#)
x# = trackbar_frequency#(a#, -3)
x# = trackbar_value#(a#, 42.5)
PRINTLN " / "; trackbar_frequency(a#); ": "; range$(a#)
x# = trackbar_frequency#(a#, 0.1)
x# = trackbar_value#(a#, 42.26)
PRINTLN "0.1: "; trackbar_value(a#)
' orientation: 1 or 1.9 vertical, anything else horizontal; a change swaps
' width and height
x# = trackbar_orientation#(b#, 1)
PRINT trackbar_orientation(b#); " "; geometry$(b#)
x# = trackbar_orientation#(b#, 1.9)
PRINT " / "; trackbar_orientation(b#); " "; geometry$(b#)
FOR i = 1 TO 4
  READ n
  x# = trackbar_orientation#(b#, 1)
  x# = trackbar_orientation#(b#, n)
  PRINT " / "; n; " -> "; trackbar_orientation(b#)
NEXT
x# = trackbar_orientation#(b#, sqr(-1))
PRINTLN " / NaN -> "; trackbar_orientation(b#); " "; geometry$(b#)
DATA 2, -1, 0.5, 0
' integers truncate, flags are any number but 0
x# = trackbar_taborder#(b#, 3.9)
PRINT "taborder "; trackbar_taborder(b#)
x# = trackbar_canfocus#(b#, 0)
PRINT " canfocus "; trackbar_canfocus(b#)
x# = trackbar_canfocus#(b#, sqr(-1))
PRINT " "; trackbar_canfocus(b#)
x# = trackbar_enabled#(b#, 0.4)
PRINT " enabled "; trackbar_enabled(b#)
x# = trackbar_tag#(b#, -2.7)
PRINT " tag "; trackbar_tag(b#)
x# = trackbar_align#(b#, 11.5)
PRINTLN " align "; trackbar_align(b#)
