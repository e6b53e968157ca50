' Docked children stay stacked when one of them changes its own size while
' its parent lays them out: a wrapped label grows as it narrows, a resize
' function makes a sibling taller, and a scroll bar that comes narrows the
' wrapped labels of a scroll box while they take their sizes.
FUNCTION Grow(o#, w, h)
  x# = panel_height#(b#, 80)
ENDFUNCTION
FUNCTION more(a, b)
  IF a > b THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION gap(a#, b#)
  RETURN label_y(b#) - label_y(a#) - label_height(a#)
ENDFUNCTION

f# = form#("Docking", 400, 400)
para# = label#(f#, "A paragraph of text long enough to wrap over more lines when its window gets narrower.")
x# = label_wordwrap#(para#, 1)
x# = label_align#(para#, 1)
under# = label#(f#, "Under it")
x# = label_align#(under#, 1)
side# = label#(f#, "Beside")
x# = label_align#(side#, 2)
PRINTLN "wide: gap "; gap(para#, under#); " side at "; label_y(side#) - label_y(under#) - label_height(under#)
h = label_height(para#)
x# = form_width#(f#, 200)
PRINTLN "narrow: taller "; more(label_height(para#), h); " gap "; gap(para#, under#); " width "; label_width(under#)
PRINTLN "side at "; label_y(side#) - label_y(under#) - label_height(under#); " height "; label_height(side#) + label_y(side#)

g# = form#("Resize", 300, 300)
a# = panel#(g#)
x# = panel_align#(a#, 1)
x# = panel_height#(a#, 50)
b# = panel#(g#)
x# = panel_align#(b#, 1)
x# = panel_height#(b#, 30)
c# = panel#(g#)
x# = panel_align#(c#, 1)
x# = panel_height#(c#, 20)
x# = panel_onresize#(a#, "Grow")
x# = form_width#(g#, 250)
PRINTLN "b "; panel_y(b#); " "; panel_width(b#); " "; panel_height(b#); " c "; panel_y(c#); " "; panel_width(c#)

s# = scrollbox#(g#, 0, 0, 200, 200)
FOR i = 1 TO 10
  l# = label#(s#, "A line of text that wraps inside the scroll box, whose bar comes")
  x# = label_wordwrap#(l#, 1)
  x# = label_align#(l#, 1)
  IF i = 1 THEN
    first# = l#
  ENDIF
NEXT
h = label_height(first#)
PRINTLN "rows alike "; scrollbox_contentheight(s#) - 10 * h; " "; label_y(l#) - 9 * h; " "; label_height(l#) - h; " width "; label_width(l#) - scrollbox_contentwidth(s#)
