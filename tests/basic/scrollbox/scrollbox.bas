' Scroll boxes: creators, properties, the content's size from its children
' at fractional positions, checks and error codes
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION content$(s#)
  RETURN str$(scrollbox_contentwidth(s#)) + " x " + str$(scrollbox_contentheight(s#))
ENDFUNCTION

w# = form#("Scroll boxes", 400, 300)
nil# = pointer#(0)
' the first creator fills its parent
s# = scrollbox#(w#)
PRINTLN classname$(s#); " "; scrollbox_align(s#); " "; scrollbox_x(s#); " "; scrollbox_y(s#); " "; scrollbox_width(s#); " "; scrollbox_height(s#); " "; scrollbox_error()
PRINTLN scrollbox_visible(s#); " "; scrollbox_opacity(s#); " "; scrollbox_tag(s#); " "; scrollbox_showscrollbars(s#)
' the second keeps fractional bounds and no align
b# = scrollbox#(w#, 10.5, 20.25, 150.75, 100.1)
PRINTLN scrollbox_align(b#); " "; scrollbox_x(b#); " "; scrollbox_y(b#); " "; scrollbox_width(b#); " "; scrollbox_height(b#)
' content: as wide as the box, as tall as the children reach, margins included
x# = scrollbox_showscrollbars#(b#, 0)
PRINTLN scrollbox_showscrollbars(b#); " "; content$(b#)
c1# = layout#(b#, 0, 10.25, 50, 20.5)
PRINTLN content$(b#); " "; same(layout_parent#(c1#), b#)
c2# = layout#(b#, 5.5, 200.125, 20, 30.25)
PRINTLN content$(b#)
x# = layout_marginbottom#(c2#, 0.5)
PRINTLN content$(b#)
x# = layout_visible#(c2#, 0)
PRINTLN content$(b#)
x# = layout_visible#(c2#, 1)
x# = layout_y#(c2#, 100.5)
PRINTLN content$(b#)
' children above the origin widen the bounds upward
x# = layout_y#(c1#, -10.5)
PRINTLN content$(b#)
' docked children take the width of the box; the content follows them
x# = layout_align#(c1#, 1)
PRINTLN layout_x(c1#); " "; layout_y(c1#); " "; layout_width(c1#); " "; layout_height(c1#); " "; content$(b#)
x# = scrollbox_width#(b#, 90)
PRINTLN layout_width(c1#); " "; content$(b#)
' freeing a child shrinks the content
x = layout_free(c2#)
PRINTLN content$(b#)
' properties
x# = scrollbox_move#(b#, 1.25, 2.5)
x# = scrollbox_height#(b#, 50.5)
PRINTLN scrollbox_x(b#); " "; scrollbox_y(b#); " "; scrollbox_width(b#); " "; scrollbox_height(b#)
x# = scrollbox_visible#(b#, 0)
x# = scrollbox_tag#(b#, -7.9)
x# = scrollbox_opacity#(b#, 0.5)
PRINTLN scrollbox_visible(b#); " "; scrollbox_tag(b#); " "; scrollbox_opacity(b#)
x# = scrollbox_opacity#(b#, 3)
PRINTLN scrollbox_opacity(b#)
x# = scrollbox_align#(b#, 4)
PRINT scrollbox_align(b#); " "
x# = scrollbox_align#(b#, 16.5)
PRINT scrollbox_align(b#); " "
x# = scrollbox_align#(b#, 20)
PRINTLN scrollbox_align(b#)
' checks record codes 1 and 2; the message is kept but no built-in reads it
PRINTLN same(scrollbox#(nil#), nil#); " "; scrollbox_error(); " "; scrollbox_strerror$(scrollbox_error())
PRINTLN scrollbox_width(nil#); " "; scrollbox_error(); " "; scrollbox_strerror$(scrollbox_error())
PRINTLN scrollbox_width(c1#); " "; scrollbox_error()
PRINTLN same(scrollbox_width#(nil#, 5), nil#); " "; scrollbox_clearerror(); " "; scrollbox_error()
' freeing returns 0 either way; the error code tells them apart
PRINTLN scrollbox_free(b#); " "; scrollbox_error(); " "; layout_x(c1#); " "; layout_errormsg$()
PRINTLN scrollbox_free(b#); " "; scrollbox_error()
' a box whose window is freed is gone with it
x = form_free(w#)
PRINTLN scrollbox_width(s#); " "; scrollbox_error(); " "; scrollbox_visible(s#); " "; scrollbox_error()
PRINTLN scrollbox_strerror$(0); " / "; scrollbox_strerror$(1.9); " / "; scrollbox_strerror$(3); " / "; scrollbox_strerror$(4); " / "; scrollbox_strerror$(5)
