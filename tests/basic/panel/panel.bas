' Panels: what differs from layouts (hit test at once, the style's object as
' the first child, bounds field by field, drag events instead of paint) and
' the panel names in every message
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION OnResize(o#, w, h)
  PRINTLN "resize "; w; " "; h
ENDFUNCTION

w# = form#("Panels", 400, 300)
nil# = pointer#(0)
p# = panel#(w#)
PRINTLN classname$(p#); " "; panel_x(p#); " "; panel_width(p#); " "; panel_height(p#); " "; panel_align(p#); " hittest "; panel_hittest(p#); " "; panel_error()
q# = panel#(w#, 1.5, 2.5, 60, 70.25)
PRINTLN panel_x(q#); " "; panel_y(q#); " "; panel_width(q#); " "; panel_height(q#); " "; same(panel_parent#(q#), w#)
' the style's object comes first once the style is applied; the program's
' controls follow it
PRINTLN panel_childcount(p#)
t# = label#(p#)
PRINTLN panel_childcount(p#); " "; same(panel_child#(p#, 1), t#)
x = label_free(t#)
l# = layout#(p#)
m# = panel#(p#, 10, 20)
PRINTLN panel_childcount(p#); " "; same(panel_child#(p#, 1), l#); same(panel_child#(p#, 2), m#); " "; panel_width(m#); " "; panel_height(m#)
s# = panel_child#(p#, 0)
PRINTLN 1 - same(s#, nil#); " "; panel_error()
' it is no BASIC object: every family refuses it, as a handle and as a parent
PRINTLN panel_x(s#); " "; panel_errormsg$()
PRINTLN layout_x(s#); " "; layout_errormsg$()
PRINTLN "["; label_text$(s#); "] "; label_error(); " "; label_errormsg$()
PRINTLN same(panel#(s#), nil#); " "; panel_error(); " "; panel_errormsg$()
x# = layout_parent#(l#, s#)
PRINTLN layout_error(); " "; layout_errormsg$()
' it stays first when a child goes to the back
x# = panel_sendtoback#(m#)
PRINTLN same(panel_child#(p#, 0), s#); same(panel_child#(p#, 1), m#); same(panel_child#(p#, 2), l#)
x# = panel_bringtofront#(m#)
PRINTLN same(panel_child#(p#, 0), s#); same(panel_child#(p#, 1), l#); same(panel_child#(p#, 2), m#)
PRINTLN same(panel_child#(p#, 3), nil#); " "; panel_error(); " "; panel_errormsg$()
PRINTLN same(panel_child#(p#, -1), nil#); " "; panel_error(); " "; panel_errormsg$()
' moving children out leaves the style's object
x# = layout_parent#(l#, q#)
x# = panel_parent#(m#, q#)
PRINTLN panel_childcount(p#); " "; panel_childcount(q#); " "; same(panel_child#(q#, 1), l#); same(panel_parent#(m#), q#)
' bounds sets x, y, width and height one by one
x# = panel_onresize#(m#, "OnResize")
PRINTLN "bounds"
x# = panel_bounds#(m#, 1, 2, 30, 40)
PRINTLN panel_x(m#); " "; panel_y(m#); " "; panel_width(m#); " "; panel_height(m#)
' the handle checks name panels
g# = panel#(w#)
PRINTLN panel_free(g#); " "; panel_error()
PRINTLN panel_x(nil#); " "; panel_error(); " "; panel_errormsg$()
PRINTLN panel_y(l#); " "; panel_error(); " "; panel_errormsg$()
PRINTLN panel_width(g#); " "; panel_error(); " "; panel_errormsg$()
PRINTLN same(panel_opacity#(g#, 0.5), g#); " "; panel_free(g#); " "; panel_error(); " "; panel_errormsg$()
PRINTLN same(panel#(nil#, 5, 5), nil#); " "; panel_error(); " "; panel_errormsg$()
' properties as for layouts
x# = panel_opacity#(p#, 1.5)
PRINT panel_opacity(p#); " "
x# = panel_opacity#(p#, 0.1)
PRINTLN panel_opacity(p#)
x# = panel_hittest#(p#, 0)
x# = panel_tag#(p#, -3.7)
x# = panel_margins#(p#, 1, 2, 3, 4)
x# = panel_padding#(p#, 2.5)
PRINTLN panel_hittest(p#); " "; panel_tag(p#); " "; panel_marginright(p#); " "; panel_paddingbottom(p#)
x# = panel_align#(p#, 4)
PRINTLN panel_align(p#); " "; panel_x(p#); " "; panel_y(p#); " "; panel_width(p#); " "; panel_height(p#)
' fourteen events: drag events have built-ins, paint has none
x# = panel_onclick#(p#, "a")
x# = panel_ondblclick#(p#, "b")
x# = panel_onmousedown#(p#, "c")
x# = panel_onmouseup#(p#, "d")
x# = panel_onmousemove#(p#, "e")
x# = panel_onmouseenter#(p#, "f")
x# = panel_onmouseleave#(p#, "g")
x# = panel_onmousewheel#(p#, "h")
x# = panel_onresize#(p#, "i")
x# = panel_onresized#(p#, "j")
x# = panel_ondragenter#(p#, "k")
x# = panel_ondragover#(p#, "l")
x# = panel_ondragdrop#(p#, "m")
x# = panel_ondragleave#(p#, "DragLeave")
PRINTLN panel_onclick$(p#); panel_ondblclick$(p#); panel_onmousedown$(p#); panel_onmouseup$(p#); panel_onmousemove$(p#); panel_onmouseenter$(p#); panel_onmouseleave$(p#); panel_onmousewheel$(p#); panel_onresize$(p#); panel_onresized$(p#); panel_ondragenter$(p#); panel_ondragover$(p#); panel_ondragdrop$(p#); panel_ondragleave$(p#)
x# = panel_clearcallbacks#(p#)
PRINTLN "["; panel_onclick$(p#); panel_ondblclick$(p#); panel_onmousedown$(p#); panel_onmouseup$(p#); panel_onmousemove$(p#); panel_onmouseenter$(p#); panel_onmouseleave$(p#); panel_onmousewheel$(p#); panel_onresize$(p#); panel_onresized$(p#); panel_ondragenter$(p#); panel_ondragover$(p#); panel_ondragdrop$(p#); panel_ondragleave$(p#); "]"
' freeing takes the children along
PRINTLN panel_free(q#); " "; panel_error(); " "; layout_x(l#); " "; layout_errormsg$(); " / "; panel_x(m#); " "; panel_errormsg$()
PRINTLN panel_strerror$(0); " / "; panel_strerror$(1); " / "; panel_strerror$(2); " / "; panel_strerror$(3); " / "; panel_strerror$(4.5)
PRINTLN panel_strerror$(5); " / "; panel_strerror$(6); " / "; panel_strerror$(99); " / "; panel_strerror$(-6)
