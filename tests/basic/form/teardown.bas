' Freeing a window with controls nested in containers: hooked events of
' everything inside stay silent while it goes, every handle into the tree
' is refused afterwards, a container freed in a live window lets what stays
' realign once, and a window freed by an event of one of its own controls
' goes once that event has returned
FUNCTION Heard(o#)
  PRINTLN "  "; classname$(o#)
ENDFUNCTION
FUNCTION HeardWH(o#, w, h)
  PRINTLN "  "; classname$(o#); " "; w; " x "; h
ENDFUNCTION
FUNCTION HeardN(o#, n)
  PRINTLN "  "; classname$(o#); " "; n
ENDFUNCTION
FUNCTION FreeMyWindow(o#)
  PRINTLN "  "; classname$(o#); " frees its window: "; form_free(w2#); " "; edit_width(o#); " "; edit_errormsg$()
ENDFUNCTION

w# = form#("Teardown", 300, 200)
x = form_show(w#)
x# = form_onresize#(w#, "HeardWH")
x# = form_onhide#(w#, "Heard")
x# = form_onclose#(w#, "HeardN")
x# = form_ondeactivate#(w#, "Heard")
l# = layout#(w#, 0, 0, 300, 200)
x# = layout_align#(l#, 9)
x# = layout_onresize#(l#, "HeardWH")
p# = panel#(l#, 0, 0, 300, 60)
x# = panel_align#(p#, 1)
x# = panel_onresize#(p#, "HeardWH")
b# = button#(p#, "B", 5, 5, 60, 22)
x# = button_onresize#(b#, "Heard")
c# = checkbox#(p#, "C", 80, 5, 60, 22)
x# = checkbox_onchange#(c#, "Heard")
x# = checkbox_onresize#(c#, "Heard")
bl# = blur#(p#)
a# = floatani#(b#)
x# = floatani_propertyname#(a#, "Position.X")
x# = floatani_duration#(a#, 0)
x# = floatani_stopvalue#(a#, 7)
x# = floatani_onprocess#(a#, "Heard")
x# = floatani_onfinish#(a#, "Heard")
run# = floatani#(b#)
x# = floatani_propertyname#(run#, "Position.Y")
x# = floatani_duration#(run#, 30)
x# = floatani_stopvalue#(run#, 40)
x# = floatani_onfinish#(run#, "Heard")
e# = edit#(l#, 0, 0, 10, 10)
x# = edit_align#(e#, 9)
x# = edit_onresize#(e#, "Heard")
x# = edit_onchange#(e#, "Heard")
m# = memo#(l#, 0, 150, 100, 40)
x# = memo_onchange#(m#, "Heard")
x# = memo_onresize#(m#, "Heard")
lb# = listbox#(l#, 150, 150, 100, 40)
i# = listbox_additem#(lb#, "one")
x = listbox_add(lb#, "two")
x# = listbox_onchange#(lb#, "Heard")
PRINTLN "the hooks answer:"
x# = edit_text#(e#, "typed")
x# = memo_text#(m#, "memo")
x# = checkbox_ischecked#(c#, 1)
x# = listbox_itemindex#(lb#, 1)
x# = button_width#(b#, 61)
x = floatani_start(a#)
x = floatani_start(run#)
x# = form_width#(w#, 310)
PRINTLN "edit "; edit_width(e#); " x "; edit_height(e#); ", running "; floatani_running(run#)

PRINTLN "panel freed inside the live window:"
PRINTLN panel_free(p#); " "; panel_error()
PRINTLN "edit "; edit_width(e#); " x "; edit_height(e#); ", layout children "; layout_childcount(l#)
PRINTLN button_x(b#); " "; button_errormsg$()
PRINTLN checkbox_ischecked(c#); " "; checkbox_errormsg$()
PRINTLN blur_softness(bl#); " "; blur_errormsg$()
PRINTLN floatani_running(run#); " "; floatani_errormsg$()

PRINTLN "window freed, shown, with its hooks set:"
PRINTLN form_free(w#); " "; form_error()
PRINTLN form_visible(w#); " "; form_errormsg$()
PRINTLN layout_childcount(l#); " "; layout_errormsg$()
PRINTLN edit_text$(e#); "|"; edit_errormsg$()
PRINTLN memo_text$(m#); "|"; memo_errormsg$()
PRINTLN listbox_count(lb#); " "; listbox_errormsg$()
PRINTLN listbox_item$(lb#, 0); "|"; listbox_errormsg$()
PRINTLN listboxitem_text$(i#); "|"; listbox_errormsg$()
PRINTLN form_free(w#); " "; form_error(); " "; form_errormsg$()

PRINTLN "window freed by an event of a control inside it:"
w2# = form#("Inner", 200, 100)
x = form_show(w2#)
l2# = layout#(w2#, 0, 0, 200, 100)
e2# = edit#(l2#, 0, 0, 40, 20)
s2# = edit#(l2#, 0, 30, 40, 20)
x# = edit_onresize#(s2#, "Heard")
x# = edit_onresize#(e2#, "FreeMyWindow")
x# = edit_width#(e2#, 50)
PRINTLN "returned: "; edit_width(e2#); " "; edit_errormsg$()
PRINTLN edit_width(s2#); " "; edit_errormsg$()
PRINTLN layout_width(l2#); " "; layout_errormsg$()
PRINTLN form_visible(w2#); " "; form_errormsg$()
x = processmessages()

PRINTLN "a window left open for the end of the run:"
w3# = form#("Left open", 200, 100)
x = form_show(w3#)
l3# = layout#(w3#, 0, 0, 200, 100)
x# = layout_onresize#(l3#, "HeardWH")
FOR k = 1 TO 20
  e3# = edit#(l3#, k, k, 40, 20)
  x# = edit_onresize#(e3#, "Heard")
  x# = edit_onchange#(e3#, "Heard")
NEXT
PRINTLN "end"
