' Layouts: creators and defaults, properties with their conversions, the
' child list, checks and error texts, freeing, and the events a program
' causes itself (resize and resized)
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
' the tags of a layout's children in child order
FUNCTION tags$(p#) LOCAL r$, i
  r$ = ""
  FOR i = 0 TO layout_childcount(p#) - 1
    r$ = r$ + str$(layout_tag(layout_child#(p#, i))) + " "
  NEXT
  RETURN r$
ENDFUNCTION
FUNCTION OnResize(o#, w, h)
  PRINTLN "resize "; w; " "; h
ENDFUNCTION
FUNCTION Done(o#, w, h)
  PRINTLN "resized "; w; " "; h
ENDFUNCTION

w# = form#("Layouts", 400, 300)
nil# = pointer#(0)
' creators: 100 x 100 at the origin, or the size, or the bounds given
a# = layout#(w#)
PRINTLN classname$(a#); " "; layout_x(a#); " "; layout_y(a#); " "; layout_width(a#); " "; layout_height(a#); " "; layout_align(a#); " "; layout_error()
b# = layout#(w#, 200, 50)
PRINTLN layout_x(b#); " "; layout_width(b#); " "; layout_height(b#); " "; layout_align(b#)
c# = layout#(w#, 1.5, 2.25, 30.1, 40)
PRINTLN layout_x(c#); " "; layout_y(c#); " "; layout_width(c#); " "; layout_height(c#)
PRINTLN "hittest "; layout_hittest(a#); " visible "; layout_visible(a#); " enabled "; layout_enabled(a#); " opacity "; layout_opacity(a#); " clip "; layout_clipchildren(a#); " locked "; layout_locked(a#); " tag "; layout_tag(a#)
PRINTLN "margins "; layout_marginleft(a#); layout_margintop(a#); layout_marginright(a#); layout_marginbottom(a#); " paddings "; layout_paddingleft(a#); layout_paddingtop(a#); layout_paddingright(a#); layout_paddingbottom(a#)
' bad parents: nil, another live object, a freed one
PRINTLN same(layout#(nil#), nil#); " "; layout_error(); " "; layout_errormsg$()
t# = timer#()
PRINTLN same(layout#(t#, 5, 5), nil#); " "; layout_error(); " "; layout_errormsg$()
g# = layout#(w#)
PRINTLN layout_free(g#); " "; layout_error()
PRINTLN same(layout#(g#, 1, 2, 3, 4), nil#); " "; layout_error(); " "; layout_errormsg$()
' bad handles: nil, another kind, freed; setters still return the handle
PRINTLN layout_x(nil#); " "; layout_error(); " "; layout_errormsg$()
PRINTLN layout_width(w#); " "; layout_error(); " "; layout_errormsg$()
PRINTLN layout_hittest(g#); " "; layout_error(); " "; layout_errormsg$()
PRINTLN same(layout_x#(g#, 5), g#); " "; layout_errormsg$()
PRINTLN same(layout_tag#(nil#, 5), nil#); " ["; layout_onclick$(nil#); "] "; layout_errormsg$()
' a passed check clears the error
PRINTLN layout_y(a#); " "; layout_error(); " ["; layout_errormsg$(); "]"
x = layout_x(nil#)
PRINTLN layout_clearerror(); " "; layout_error(); " ["; layout_errormsg$(); "]"
' properties
x# = layout_x#(a#, 0.1)
x# = layout_y#(a#, -7.5)
PRINTLN layout_x(a#); " "; layout_y(a#)
x# = layout_tag#(a#, 2.9)
PRINT layout_tag(a#); " "
x# = layout_tag#(a#, -2.9)
PRINT layout_tag(a#); " "
x# = layout_tag#(a#, 1e10)
PRINTLN layout_tag(a#)
x# = layout_visible#(a#, 0.5)
PRINT layout_visible(a#); " "
x# = layout_visible#(a#, 0)
PRINTLN layout_visible(a#)
x# = layout_opacity#(a#, 2)
PRINT layout_opacity(a#); " "
x# = layout_opacity#(a#, -1)
PRINT layout_opacity(a#); " "
x# = layout_opacity#(a#, 0.25)
PRINTLN layout_opacity(a#)
x# = layout_enabled#(a#, 0)
x# = layout_clipchildren#(a#, 0)
x# = layout_hittest#(a#, 1)
x# = layout_locked#(a#, 7)
PRINTLN layout_enabled(a#); layout_clipchildren(a#); layout_hittest(a#); layout_locked(a#)
x# = layout_margin#(a#, 5)
PRINTLN layout_marginleft(a#); layout_margintop(a#); layout_marginright(a#); layout_marginbottom(a#)
x# = layout_margins#(a#, 1, 2, 3, 4)
PRINTLN layout_marginleft(a#); layout_margintop(a#); layout_marginright(a#); layout_marginbottom(a#)
x# = layout_marginbottom#(a#, 0.5)
PRINTLN layout_marginbottom(a#)
x# = layout_padding#(a#, 6)
PRINTLN layout_paddingleft(a#); layout_paddingtop(a#); layout_paddingright(a#); layout_paddingbottom(a#)
x# = layout_paddings#(a#, 1, 2, 3, 4)
x# = layout_paddingtop#(a#, 9)
PRINTLN layout_paddingleft(a#); layout_paddingtop(a#); layout_paddingright(a#); layout_paddingbottom(a#)
PRINTLN same(layout_invalidate#(a#), a#)
' align: all twenty numbers; others give None; docking honours margins
x# = layout_visible#(a#, 1)
x# = layout_align#(a#, 9)
PRINTLN layout_align(a#); " "; layout_x(a#); " "; layout_y(a#); " "; layout_width(a#); " "; layout_height(a#)
x# = layout_align#(a#, 19.9)
PRINT layout_align(a#); " "
x# = layout_align#(a#, 20)
PRINT layout_align(a#); " "
x# = layout_align#(a#, 25)
PRINT layout_align(a#); " "
x# = layout_align#(a#, -1)
PRINTLN layout_align(a#)
' children: creation order, front and back, moves with their subtree
p# = layout#(w#, 0, 0, 100, 100)
PRINTLN layout_childcount(p#)
k1# = layout_tag#(layout#(p#), 1)
k2# = layout_tag#(layout#(p#), 2)
k3# = layout_tag#(layout#(p#), 3)
PRINTLN tags$(p#); "/ "; same(layout_child#(p#, 0), k1#); same(layout_parent#(k1#), p#); same(layout_parent#(p#), w#)
x# = layout_bringtofront#(k1#)
PRINT tags$(p#); "/ "
x# = layout_sendtoback#(k3#)
PRINTLN tags$(p#)
g1# = layout_tag#(layout#(k2#), 21)
x# = layout_parent#(k2#, c#)
PRINTLN tags$(p#); "/ "; tags$(c#); "/ "; same(layout_parent#(k2#), c#); same(layout_parent#(g1#), k2#); " "; layout_error()
' a move into its own subtree is refused without an error; a bad parent is reported
x# = layout_parent#(k2#, g1#)
PRINTLN layout_error(); " "; same(layout_parent#(k2#), c#)
x# = layout_parent#(k2#, nil#)
PRINTLN layout_error(); " "; layout_errormsg$(); " "; same(layout_parent#(k2#), c#)
x# = layout_parent#(nil#, p#)
PRINTLN layout_error(); " "; layout_errormsg$()
' indices: out of range both ways, truncated toward zero
PRINTLN same(layout_child#(p#, -1), nil#); " "; layout_error(); " "; layout_errormsg$()
PRINTLN same(layout_child#(p#, 2), nil#); " "; layout_error(); " "; layout_errormsg$()
PRINTLN layout_tag(layout_child#(p#, 0.9)); " "; layout_tag(layout_child#(p#, 1.9)); " "; layout_error()
PRINTLN same(layout_child#(g#, 0), nil#); " "; layout_errormsg$()
' a child of another family is handed back; layouts refuse it
n# = label#(p#)
PRINTLN layout_childcount(p#); " "; same(layout_child#(p#, 2), n#); " "; layout_x(n#); " "; layout_errormsg$()
' freeing takes everything inside along; the result is 0 either way
PRINTLN layout_free(p#); " "; layout_error()
PRINTLN layout_tag(k1#); " "; layout_errormsg$(); " / "; label_x(n#); " "; label_errormsg$()
PRINTLN layout_free(p#); " "; layout_error(); " "; layout_errormsg$()
' events: names kept as given, called under the lowered key; bounds is one
' change, size two, move none
e# = layout#(w#, 0, 0, 10, 10)
x# = layout_onresize#(e#, "OnResize")
x# = layout_onresized#(e#, "Done")
PRINTLN layout_onresize$(e#); " "; layout_onresized$(e#)
PRINTLN "bounds"
x# = layout_bounds#(e#, 1, 2, 30, 40)
PRINTLN "size"
x# = layout_size#(e#, 50, 60)
PRINTLN "move"
x# = layout_move#(e#, 5, 6)
PRINTLN "same width"
x# = layout_width#(e#, 50)
PRINTLN layout_x(e#); " "; layout_y(e#); " "; layout_width(e#); " "; layout_height(e#)
' docked children follow their parent's resize
d# = layout#(e#)
x# = layout_align#(d#, 1)
x# = layout_width#(e#, 80)
PRINTLN layout_width(d#); " "; layout_height(d#)
' an event whose function does not exist does nothing
x# = layout_onresized#(e#, "")
x# = layout_onresize#(e#, "Missing")
x# = layout_height#(e#, 70)
PRINTLN "after "; layout_height(e#)
' clearing empties all eleven names
x# = layout_onclick#(e#, "a")
x# = layout_ondblclick#(e#, "b")
x# = layout_onmousedown#(e#, "c")
x# = layout_onmouseup#(e#, "d")
x# = layout_onmousemove#(e#, "e")
x# = layout_onmouseenter#(e#, "f")
x# = layout_onmouseleave#(e#, "g")
x# = layout_onmousewheel#(e#, "h")
x# = layout_onresized#(e#, "i")
x# = layout_onpaint#(e#, "j")
PRINTLN layout_onclick$(e#); layout_ondblclick$(e#); layout_onmousedown$(e#); layout_onmouseup$(e#); layout_onmousemove$(e#); layout_onmouseenter$(e#); layout_onmouseleave$(e#); layout_onmousewheel$(e#); layout_onresize$(e#); layout_onresized$(e#); layout_onpaint$(e#)
x# = layout_clearcallbacks#(e#)
PRINTLN "["; layout_onclick$(e#); layout_ondblclick$(e#); layout_onmousedown$(e#); layout_onmouseup$(e#); layout_onmousemove$(e#); layout_onmouseenter$(e#); layout_onmouseleave$(e#); layout_onmousewheel$(e#); layout_onresize$(e#); layout_onresized$(e#); layout_onpaint$(e#); "]"
x# = layout_height#(e#, 20)
' error texts
PRINTLN layout_strerror$(0); " / "; layout_strerror$(1); " / "; layout_strerror$(2.9); " / "; layout_strerror$(3)
PRINTLN layout_strerror$(4); " / "; layout_strerror$(5); " / "; layout_strerror$(6); " / "; layout_strerror$(7); " / "; layout_strerror$(-0.5)
