' An object freed inside one of its own events waits for the event to
' return, but its whole tree is refused at once: every handle inside it
' fails, a new child of anything in it is refused, an animation in it
' cannot start, and the parent it had lets go of it; the program goes on
' afterwards as usual
FUNCTION Heard(o#)
  PRINTLN "  heard "; classname$(o#)
ENDFUNCTION
FUNCTION HeardWH(o#, w, h)
  PRINTLN "  heard "; classname$(o#); " "; w; " x "; h
ENDFUNCTION
FUNCTION Own(f#, a)
  PRINTLN form_free(f#); " "; edit_width(e#); " ["; edit_errormsg$(); "]"
  PRINTLN "  panel "; panel_childcount(p#); " "; panel_errormsg$()
  x# = panel#(p#, 0, 0, 10, 10)
  PRINTLN "  new panel in it: "; panel_errormsg$()
  x# = edit#(p#, 0, 0, 10, 10)
  PRINTLN "  new edit in it: "; edit_errormsg$()
  x# = panel#(w#)
  PRINTLN "  new panel in the window: "; panel_errormsg$()
  PRINTLN "  animation "; floatani_start(a#); " "; floatani_errormsg$()
  x# = floatani#(e#)
  PRINTLN "  new animation on the edit: "; floatani_errormsg$()
  PRINTLN "  edit freed again: "; edit_free(e#); " "; edit_errormsg$()
  RETURN 1
ENDFUNCTION
FUNCTION OwnPanel(o#, w, h)
  PRINTLN "  panel resized to "; w; ", frees itself: "; panel_free(o#); " "; panel_error()
  PRINTLN "  "; edit_width(e2#); " "; edit_errormsg$()
  PRINTLN "  "; panel_width(q2#); " "; panel_errormsg$()
  x# = edit#(q2#, 0, 0, 10, 10)
  PRINTLN "  new edit in the inner panel: "; edit_errormsg$()
  PRINTLN "  layout children "; layout_childcount(l2#)
ENDFUNCTION
FUNCTION OwnList(o#)
  PRINTLN "  list box changed to "; listbox_itemindex(o#); ", frees itself: "; listbox_free(o#)
  PRINTLN "  "; listboxitem_text$(i#); "|"; listbox_errormsg$()
  PRINTLN "  "; listboxitem_index(j#); " "; listbox_errormsg$()
  PRINTLN "  "; listbox_count(o#); " "; listbox_errormsg$()
ENDFUNCTION
FUNCTION FreeWin5(o#, w, h)
  PRINTLN "  layout resized, frees its window: "; form_free(w5#)
  PRINTLN "  "; edit_width(e5#); " "; edit_errormsg$()
  PRINTLN "  "; layout_width(o#); " "; layout_errormsg$()
ENDFUNCTION

PRINTLN "a window freed in its own close:"
w# = form#("own", 200, 100)
x = form_show(w#)
p# = panel#(w#, 0, 0, 200, 100)
e# = edit#(p#, 0, 0, 40, 20)
x# = edit_onresize#(e#, "Heard")
x# = edit_onchange#(e#, "Heard")
a# = floatani#(e#)
x# = floatani_propertyname#(a#, "Position.X")
x# = floatani_duration#(a#, 0)
x# = floatani_stopvalue#(a#, 7)
x# = floatani_onfinish#(a#, "Heard")
x# = form_onclose#(w#, "Own")
x# = form_onhide#(w#, "Heard")
x = form_close(w#)
PRINTLN "returned: "; form_visible(w#); " "; form_errormsg$()
PRINTLN edit_width(e#); " "; edit_errormsg$()
x = processmessages()

PRINTLN "a panel freed in its own resize:"
w2# = form#("panel", 200, 100)
x = form_show(w2#)
l2# = layout#(w2#, 0, 0, 200, 100)
p2# = panel#(l2#, 0, 0, 100, 60)
q2# = panel#(p2#, 0, 0, 50, 50)
e2# = edit#(q2#, 0, 0, 40, 20)
x# = edit_onresize#(e2#, "Heard")
s2# = edit#(l2#, 0, 70, 40, 20)
x# = panel_onresize#(p2#, "OwnPanel")
x# = panel_width#(p2#, 120)
PRINTLN "returned: "; panel_width(p2#); " "; panel_errormsg$()
PRINTLN edit_width(e2#); " "; edit_errormsg$()
PRINTLN "layout children "; layout_childcount(l2#); ", the edit left "; edit_width(s2#)
x = processmessages()

PRINTLN "a list box freed in its own change:"
lb# = listbox#(w2#, 0, 0, 100, 60)
i# = listbox_additem#(lb#, "one")
j# = listbox_additem#(lb#, "two")
x# = listbox_onchange#(lb#, "OwnList")
x# = listbox_itemindex#(lb#, 1)
PRINTLN "returned: "; listboxitem_text$(i#); "|"; listbox_errormsg$()
PRINTLN form_free(w2#)
x = processmessages()

PRINTLN "a window freed while it realigns, by its layout's resize:"
w5# = form#("realign", 200, 100)
x = form_show(w5#)
x# = form_onresize#(w5#, "HeardWH")
l5# = layout#(w5#, 0, 0, 200, 100)
x# = layout_align#(l5#, 9)
x# = layout_onresize#(l5#, "FreeWin5")
e5# = edit#(w5#, 0, 0, 40, 20)
x# = edit_onresize#(e5#, "Heard")
x# = form_width#(w5#, 250)
PRINTLN "returned: "; form_visible(w5#); " "; form_errormsg$()
x = processmessages()

PRINTLN "a new window afterwards:"
w6# = form#("after", 200, 100)
x = form_show(w6#)
p6# = panel#(w6#, 0, 0, 200, 100)
e6# = edit#(p6#, 0, 0, 40, 20)
x# = edit_onresize#(e6#, "Heard")
x# = edit_width#(e6#, 60)
PRINTLN edit_width(e6#); " "; panel_childcount(p6#)
PRINTLN form_free(w6#); " "; edit_width(e6#); " "; edit_errormsg$()
PRINTLN "end"
