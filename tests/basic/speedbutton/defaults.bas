' Speed buttons: what the creators make, reading back what was set, the
' own properties (group index, stays pressed, down), flags by truncation
' (0.5 is false), integers by truncation, bounds field by field
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION geometry$(b#)
  RETURN str$(speedbutton_x(b#)) + "," + str$(speedbutton_y(b#)) + "," + str$(speedbutton_width(b#)) + "," + str$(speedbutton_height(b#))
ENDFUNCTION
FUNCTION flag$(f)
  x# = speedbutton_visible#(s#, f)
  x# = speedbutton_bold#(s#, f)
  x# = speedbutton_down#(s#, f)
  x# = speedbutton_dragmode#(s#, f)
  RETURN str$(speedbutton_visible(s#)) + str$(speedbutton_bold(s#)) + str$(speedbutton_down(s#)) + str$(speedbutton_dragmode(s#))
ENDFUNCTION

w# = form#("speed buttons", 400, 300)
a# = speedbutton#(w#)
PRINTLN "[" + speedbutton_text$(a#) + "] " + geometry$(a#); " "; speedbutton_error()
b# = speedbutton#(w#, "Bold")
PRINTLN "[" + speedbutton_text$(b#) + "] " + geometry$(b#)
c# = speedbutton#(w#, 10, 20, 100, 30)
PRINTLN "[" + speedbutton_text$(c#) + "] " + geometry$(c#)
d# = speedbutton#(w#, "A & B", 1.5, -2, 0, 0)
PRINTLN "[" + speedbutton_text$(d#) + "] " + geometry$(d#)
PRINTLN "parent "; same(speedbutton_parent#(a#), w#); " classname "; classname$(a#)
PRINTLN "stayspressed "; speedbutton_stayspressed(a#); " down "; speedbutton_down(a#); " groupindex "; speedbutton_groupindex(a#)
PRINTLN "visible "; speedbutton_visible(a#); " enabled "; speedbutton_enabled(a#); " hittest "; speedbutton_hittest(a#)
PRINTLN "dragmode "; speedbutton_dragmode(a#); " opacity "; speedbutton_opacity(a#); " tag "; speedbutton_tag(a#); " align "; speedbutton_align(a#)
PRINTLN "font "; speedbutton_fontsize(a#); " "; speedbutton_fontcolor$(a#); " "; speedbutton_bold(a#); speedbutton_italic(a#); speedbutton_underline(a#); speedbutton_strikeout(a#); " family set "; sgn(len(speedbutton_fontfamily$(a#)))
' the flag table: the number truncated toward zero, then not 0
s# = b#
nan = sqr(-1)
PRINTLN "1:"; flag$(1); " 0.5:"; flag$(0.5); " -1:"; flag$(-1); " 0.9:"; flag$(0.9); " 1.5:"; flag$(1.5); " -0.5:"; flag$(-0.5); " 0.7:"; flag$(0.7)
PRINTLN "nan:"; flag$(nan); " 2:"; flag$(2); " 0:"; flag$(0)
FOR i = 0 TO 4
  f = 0.5 + i * 0.25
  x# = speedbutton_enabled#(b#, f)
  x# = speedbutton_hittest#(b#, f)
  x# = speedbutton_stayspressed#(b#, f)
  x# = speedbutton_italic#(b#, f)
  x# = speedbutton_underline#(b#, f)
  x# = speedbutton_strikeout#(b#, f)
  PRINT f; ":"; speedbutton_enabled(b#); speedbutton_hittest(b#); speedbutton_stayspressed(b#); speedbutton_italic(b#); speedbutton_underline(b#); speedbutton_strikeout(b#); " "
NEXT
PRINTLN ""
' integers truncate: group index, tag, align
x# = speedbutton_groupindex#(a#, 3.7)
PRINT "groupindex "; speedbutton_groupindex(a#)
x# = speedbutton_groupindex#(a#, -3.7)
PRINT " "; speedbutton_groupindex(a#)
x# = speedbutton_groupindex#(a#, nan)
PRINT " "; speedbutton_groupindex(a#)
x# = speedbutton_groupindex#(a#, 1e12)
PRINTLN " "; speedbutton_groupindex(a#)
x# = speedbutton_tag#(a#, 2.9)
PRINT "tag "; speedbutton_tag(a#)
x# = speedbutton_tag#(a#, -2.9)
PRINTLN " "; speedbutton_tag(a#)
x# = speedbutton_align#(c#, 2.9)
PRINT "align 2.9 -> "; speedbutton_align(c#)
x# = speedbutton_align#(c#, 9)
PRINT ", 9 -> "; speedbutton_align(c#)
x# = speedbutton_align#(c#, 7)
PRINTLN ", 7 -> "; speedbutton_align(c#)
' stays pressed and down: the state survives switching stays pressed
x# = speedbutton_stayspressed#(a#, 1)
x# = speedbutton_down#(a#, 1)
PRINT "down "; speedbutton_down(a#)
x# = speedbutton_stayspressed#(a#, 0)
PRINT " "; speedbutton_down(a#)
x# = speedbutton_down#(a#, 0)
PRINT " "; speedbutton_down(a#)
x# = speedbutton_stayspressed#(a#, 1)
PRINTLN " "; speedbutton_down(a#); " stays "; speedbutton_stayspressed(a#)
' geometry in single precision; bounds, move and size
x# = speedbutton_x#(a#, 0.1)
x# = speedbutton_opacity#(a#, 0.3)
PRINTLN speedbutton_x(a#); " "; speedbutton_opacity(a#)
x# = speedbutton_bounds#(a#, 10, 20, 100, 30)
PRINTLN geometry$(a#)
x# = speedbutton_move#(a#, 5, 6)
x# = speedbutton_size#(a#, 70, 25)
PRINTLN geometry$(a#)
x# = speedbutton_width#(a#, 90)
x# = speedbutton_height#(a#, 40)
x# = speedbutton_y#(a#, 7)
PRINTLN geometry$(a#)
x# = speedbutton_margin#(a#, 4)
PRINT speedbutton_marginleft(a#); speedbutton_margintop(a#); speedbutton_marginright(a#); speedbutton_marginbottom(a#)
x# = speedbutton_margins#(a#, 1, 2, 3, 4)
x# = speedbutton_marginright#(a#, 9)
PRINTLN " "; speedbutton_marginleft(a#); speedbutton_margintop(a#); speedbutton_marginright(a#); speedbutton_marginbottom(a#)
' caption and fonts
x# = speedbutton_text#(a#, "Hello")
x# = speedbutton_fontfamily#(a#, "Serif")
x# = speedbutton_fontsize#(a#, 15.5)
x# = speedbutton_fontcolor#(a#, "red")
PRINT speedbutton_text$(a#); " "; speedbutton_fontfamily$(a#); " "; speedbutton_fontsize(a#); " "; speedbutton_fontcolor$(a#)
x# = speedbutton_fontcolor#(a#, "#80112233")
PRINTLN " "; speedbutton_fontcolor$(a#)
' z-order and parents
x# = speedbutton_bringtofront#(a#)
x# = speedbutton_sendtoback#(a#)
x# = speedbutton_parent#(d#, c#)
PRINTLN same(speedbutton_parent#(d#), c#); " "; speedbutton_error()
PRINTLN "free "; speedbutton_free(c#); " "; speedbutton_error(); " "; speedbutton_x(d#); " "; speedbutton_errormsg$()
