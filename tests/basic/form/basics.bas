' Windows: the creators' defaults, read-back of every property pair, values
' out of range, handle errors and the error texts
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION

f# = form#()
PRINTLN form_caption$(f#); " "; form_width(f#); " x "; form_height(f#); " visible "; form_visible(f#)
PRINTLN "client "; form_clientwidth(f#); " x "; form_clientheight(f#); " position "; form_position(f#)
PRINTLN "state "; form_windowstate(f#); " border "; form_borderstyle(f#); " style "; form_formstyle(f#)
PRINTLN "closeaction "; form_closeaction(f#); " allowclose "; form_allowclose(f#); " modal "; form_modalresult(f#)
PRINTLN "fill "; form_fill$(f#); " transparent "; form_transparency(f#); " full "; form_fullscreen(f#)
PRINTLN "icon "; form_showfullscreenicon(f#); " ontop "; form_stayontop(f#); " handle "; form_handle(f#)
PRINTLN "min "; form_minwidth(f#); " "; form_minheight(f#); " max "; form_maxwidth(f#); " "; form_maxheight(f#)
g# = form#("Second")
h# = form#("Third", 300.9, 200.2)
PRINTLN form_caption$(g#); " "; form_width(g#); " / "; form_caption$(h#); " "; form_width(h#); " x "; form_height(h#)

' the screen centres a window at its first show
PRINTLN "screen "; form_screenwidth(); " x "; form_screenheight(); " scale "; form_screenscale()
PRINTLN "show "; form_show(f#); " visible "; form_visible(f#)
PRINTLN "centred "; form_left(f#) - int((form_screenwidth() - 640) / 2); " "; form_top(f#) - int((form_screenheight() - 480) / 2)
' a window the program placed stays where it was put
x# = form_move#(h#, 12.7, -3.2)
x = form_show(h#)
PRINTLN "placed "; form_left(h#); " "; form_top(h#)
x = form_hide(h#)
PRINTLN "hidden "; form_visible(h#)

' property pairs
x# = form_caption#(f#, "Renamed")
x# = form_bounds#(f#, 10.9, 20.9, 400.9, 300.9)
PRINTLN form_caption$(f#); " "; form_left(f#); " "; form_top(f#); " "; form_width(f#); " "; form_height(f#)
x# = form_size#(f#, 500, 350)
x# = form_left#(form_top#(f#, 7), 8)
PRINTLN form_left(f#); " "; form_top(f#); " "; form_width(f#); " "; form_height(f#); " client "; form_clientwidth(f#)
x# = form_center#(f#)
PRINTLN "center "; form_left(f#) - int((form_screenwidth() - 500) / 2); " "; form_top(f#) - int((form_screenheight() - 350) / 2)
' constraints hold the size; a maximum of 0 is no limit
x# = form_constraints#(f#, 200, 100, 450, 0)
PRINTLN "constrained "; form_width(f#); " x "; form_height(f#); " max "; form_maxwidth(f#); " "; form_maxheight(f#)
x# = form_width#(form_height#(f#, 50), 100)
PRINTLN "at least "; form_width(f#); " x "; form_height(f#)
x# = form_height#(f#, 2000)
PRINTLN "no height limit "; form_height(f#)
x# = form_constraints#(f#, 0, 0, 0, 0)
x# = form_height#(f#, 300)

' ordinals: out-of-range values are ignored without an error
x# = form_position#(f#, 8)
x# = form_windowstate#(f#, -1)
x# = form_closeaction#(f#, 5)
x# = form_borderstyle#(f#, 5)
x# = form_formstyle#(f#, 3)
PRINTLN form_position(f#); " "; form_windowstate(f#); " "; form_closeaction(f#); " "; form_borderstyle(f#); " "; form_formstyle(f#); " "; form_error()
x# = form_position#(f#, 0)
x# = form_closeaction#(f#, 2.9)
x# = form_borderstyle#(f#, 1)
x# = form_formstyle#(f#, 1)
PRINTLN form_position(f#); " "; form_closeaction(f#); " "; form_borderstyle(f#); " "; form_formstyle(f#); " ontop "; form_stayontop(f#)
x# = form_stayontop#(f#, 0)
PRINTLN "popup cleared "; form_formstyle(f#)
x# = form_stayontop#(f#, 1)
PRINTLN "on top "; form_formstyle(f#); " "; form_stayontop(f#)
x# = form_formstyle#(f#, 0)
x# = form_borderstyle#(f#, 2)

' flags, colours, numbers
x# = form_fill#(f#, "#12ab5c")
PRINTLN "fill "; form_fill$(f#)
x# = form_fill#(f#, "#8000FF00")
PRINTLN "fill "; form_fill$(f#)
x# = form_fill#(f#, "red")
PRINTLN "fill "; form_fill$(f#)
x# = form_transparency#(f#, 0.5)
PRINTLN "transparent "; form_transparency(f#)
x# = form_transparency#(f#, 0)
x# = form_showfullscreenicon#(f#, 0)
x# = form_allowclose#(f#, 0)
x# = form_modalresult#(f#, -7.9)
x# = form_tag#(f#, 12345678901.9)
PRINTLN form_showfullscreenicon(f#); " "; form_allowclose(f#); " "; form_modalresult(f#); " "; form_tag(f#)
x# = form_padding#(f#, 4.5)
PRINTLN "padding "; form_padding(f#)
x# = form_paddings#(f#, 1, 2, 3, 4)
PRINTLN "padding "; form_padding(f#)

' handles: nil, another kind, a freed window
nil# = pointer#(0)
PRINTLN form_left(nil#); " "; form_error(); " "; form_errormsg$()
PRINTLN form_caption$(nil#); "|"; form_errormsg$()
t# = timer#()
PRINTLN form_width(t#); " "; form_error(); " "; form_errormsg$()
PRINTLN same(form_left#(t#, 5), t#); " "; form_errormsg$()
PRINTLN "free "; form_free(g#); " "; form_error()
PRINTLN "again "; form_free(g#); " "; form_error(); " "; form_errormsg$()
PRINTLN form_show(g#); " "; form_showmodal(g#); " "; form_errormsg$()
PRINTLN same(form_showex#(g#, "X"), g#); " "; form_errormsg$()
PRINTLN "["; form_onclose$(g#); "] "; form_handle(g#); " "; form_errormsg$()
' a passed check clears the error
PRINTLN form_width(f#); " "; form_error(); " ["; form_errormsg$(); "]"
x = form_width(t#)
PRINTLN form_clearerror(); " "; form_error()
PRINTLN form_strerror$(0); " / "; form_strerror$(1); " / "; form_strerror$(2); " / "; form_strerror$(3.7)
PRINTLN form_strerror$(4); " / "; form_strerror$(5); " / "; form_strerror$(99); " / "; form_strerror$(-1)
