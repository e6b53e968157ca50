' Image controls: creators and defaults, properties with half-to-even
' rounding, wrap modes, the empty bitmap, errors, events and free
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION Resized(o#)
  PRINTLN "resize "; image_width(o#); " x "; image_height(o#)
ENDFUNCTION

w# = tstwin#(400, 300)
nil# = pointer#(0)
a# = image#(w#)
PRINTLN image_x(a#); " "; image_y(a#); " "; image_width(a#); " "; image_height(a#)
' width and height, not a position
b# = image#(w#, 30, 40)
PRINTLN image_x(b#); " "; image_y(b#); " "; image_width(b#); " "; image_height(b#)
c# = image#(w#, 1.5, 2, 3, 4.25)
PRINTLN image_x(c#); " "; image_y(c#); " "; image_width(c#); " "; image_height(c#); " "; image_error()
' defaults: Fit, hit test on, an empty bitmap
PRINTLN "wrap "; image_wrapmode(a#); " hittest "; image_hittest(a#); " empty "; image_isempty(a#); " bitmap "; image_bitmapwidth(a#); "x"; image_bitmapheight(a#)
PRINTLN "align "; image_align(a#); " visible "; image_visible(a#); " enabled "; image_enabled(a#); " opacity "; image_opacity(a#); " tag "; image_tag(a#); " rotation "; image_rotation(a#)
' clearing an empty bitmap leaves it empty
x# = image_clear#(a#, "red")
x# = image_clear#(a#)
PRINTLN "still empty "; image_isempty(a#); " "; image_error()

' wrap modes 0..5 rounded half to even; any other number is Fit
x# = image_wrapmode#(a#, 0)
PRINT image_wrapmode(a#)
x# = image_wrapmode#(a#, 2.5)
PRINT " "; image_wrapmode(a#)
x# = image_wrapmode#(a#, 3.5)
PRINT " "; image_wrapmode(a#)
x# = image_wrapmode#(a#, 5)
PRINT " "; image_wrapmode(a#)
x# = image_wrapmode#(a#, 7)
PRINT " "; image_wrapmode(a#)
x# = image_wrapmode#(a#, 3)
x# = image_wrapmode#(a#, -1)
PRINTLN " "; image_wrapmode(a#)
' tag and align round half to even too
x# = image_tag#(a#, 2.5)
PRINT image_tag(a#)
x# = image_tag#(a#, 3.5)
PRINT " "; image_tag(a#)
x# = image_tag#(a#, -7.5)
PRINTLN " "; image_tag(a#)
x# = image_align#(a#, 9)
PRINTLN image_align(a#); " "; image_x(a#); " "; image_y(a#); " "; image_width(a#); " "; image_height(a#)
x# = image_align#(a#, 25)
PRINT image_align(a#)
x# = image_align#(a#, 8.5)
PRINTLN " "; image_align(a#)
x# = image_align#(a#, 0)
' geometry, margins, flags
x# = image_bounds#(a#, 0.1, 2, 30, 40)
PRINTLN image_x(a#); " "; image_y(a#); " "; image_width(a#); " "; image_height(a#)
x# = image_move#(a#, 7, 8)
x# = image_size#(a#, 90, 20)
PRINTLN image_x(a#); " "; image_y(a#); " "; image_width(a#); " "; image_height(a#)
x# = image_margins#(a#, 1, 2, 3, 4)
PRINTLN image_marginleft(a#); image_margintop(a#); image_marginright(a#); image_marginbottom(a#)
x# = image_margin#(a#, 5)
x# = image_margintop#(a#, 6)
PRINTLN image_marginleft(a#); image_margintop(a#); image_marginright(a#); image_marginbottom(a#)
x# = image_opacity#(a#, 0.3)
x# = image_rotation#(a#, -30)
x# = image_visible#(a#, 0)
x# = image_enabled#(a#, 0.5)
x# = image_hittest#(a#, 0)
PRINTLN image_opacity(a#); " "; image_rotation(a#); " "; image_visible(a#); image_enabled(a#); image_hittest(a#)
x# = image_invalidate#(a#)

' z-order and parents
x# = image_sendtoback#(c#)
PRINT same(tstwin_child#(w#, 0), c#)
x# = image_bringtofront#(c#)
PRINTLN " "; same(tstwin_child#(w#, tstwin_childcount(w#) - 1), c#)
x# = image_parent#(c#, b#)
PRINTLN same(image_parent#(c#), b#); " "; image_error()
x# = image_parent#(c#, pointer#(99999))
PRINTLN image_error(); " "; image_errormsg$(); " "; same(image_parent#(c#), b#)

' events: names kept as given, the resize function gets the handle only
x# = image_onresize#(b#, "ReSized")
PRINTLN image_onresize$(b#)
x# = image_size#(b#, 31, 41)
x# = image_onclick#(b#, "Clicked")
x# = image_onmousewheel#(b#, "Wheel")
x# = image_onclick#(b#, "")
PRINTLN "["; image_onclick$(b#); "] "; image_onmousewheel$(b#)
x# = image_clearcallbacks#(b#)
PRINTLN "["; image_onmousewheel$(b#); "]["; image_onresize$(b#); "]"
x# = image_width#(b#, 50)

' errors: nil, another kind, a freed image
PRINTLN image_x(nil#); " "; image_error(); " "; image_errormsg$()
PRINTLN image_isempty(w#); " "; image_errormsg$()
PRINTLN "free "; image_free(c#); " "; image_error(); " "; image_free(c#); " "; image_errormsg$()
PRINTLN same(image_load#(c#, "x.png"), c#); " "; image_error(); " "; image_errormsg$()
PRINTLN same(image_save#(c#, "x.png"), c#); " "; image_errormsg$()
PRINTLN image_load(c#, "x.png"); " "; image_errormsg$()
PRINTLN same(image_clear#(c#, "red"), c#); " "; image_errormsg$()
PRINTLN same(image_width#(nil#, 5), nil#); " "; image_errormsg$()
PRINTLN same(image#(nil#), nil#); " "; image_error(); " "; image_errormsg$()
PRINTLN same(image#(c#, 1, 2), nil#); " "; image_errormsg$()
n = image_x(a#)
PRINTLN image_error(); " ["; image_errormsg$(); "]"
PRINTLN image_strerror$(2.5); " / "; image_strerror$(3.5); " / "; image_strerror$(6); " / "; image_strerror$(7); " / "; image_strerror$(8); " / "; image_strerror$(9); " / "; image_strerror$(-1)
n = image_x(nil#)
PRINTLN image_clearerror(); " "; image_error(); " ["; image_errormsg$(); "]"
