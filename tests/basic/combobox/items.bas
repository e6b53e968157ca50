' Combo boxes: defaults, the item list rules, the chosen entry and its
' synchronous change event, search, errors and the error texts
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION report(what$, r)
  PRINTLN what$; " -> "; r; " ["; combobox_error(); "] "; combobox_errormsg$()
  RETURN 0
ENDFUNCTION
FUNCTION texts(o#) LOCAL s$, i
  s$ = ""
  FOR i = 0 TO combobox_count(o#) - 1
    s$ = s$ + combobox_item$(o#, i) + ","
  NEXT
  PRINTLN "  ["; s$; "] chosen "; combobox_itemindex(o#)
  RETURN 0
ENDFUNCTION
FUNCTION Changed(o#)
  PRINTLN "  change to "; combobox_itemindex(o#); " "; combobox_selected$(o#)
  ' inside an event function a further change raises nothing
  x# = combobox_itemindex#(other#, 1)
  RETURN 0
ENDFUNCTION
FUNCTION Resized(o#)
  PRINTLN "  resize "; combobox_width(o#); " "; combobox_height(o#)
  RETURN 0
ENDFUNCTION

f# = form#()
nil# = pointer#(0)
c# = combobox#(f#)
other# = combobox#(f#, 10, 40, 120.5, 30)
PRINTLN combobox_x(c#); " "; combobox_y(c#); " "; combobox_width(c#); " "; combobox_height(c#); " dropdown "; combobox_dropdowncount(c#); " chosen "; combobox_itemindex(c#); " canfocus "; combobox_canfocus(c#)
PRINTLN combobox_x(other#); " "; combobox_y(other#); " "; combobox_width(other#); " "; combobox_height(other#); " count "; combobox_count(other#); " same parent "; same(combobox_parent#(c#), f#)

' adding answers the new index and chooses nothing
x = report("add alpha", combobox_add(c#, "alpha"))
x = report("add Beta", combobox_add(c#, "Beta"))
x = texts(c#)
x = report("selected none [" + combobox_selected$(c#) + "]", 0)
x = report("insert at count", combobox_insert(c#, 2, "delta"))
x = report("insert at count + 1", combobox_insert(c#, 4, "x"))
x = report("insert at -0.5", combobox_insert(c#, -0.5, "first"))
x = report("insert at -1", combobox_insert(c#, -1, "x"))
x = texts(c#)
x = report("item -0.5 [" + combobox_item$(c#, -0.5) + "]", 0)
x = report("item 3.9 [" + combobox_item$(c#, 3.9) + "]", 0)
x = report("item -1 [" + combobox_item$(c#, -1) + "]", 0)
x = report("item 4 [" + combobox_item$(c#, 4) + "]", 0)
x = report("set item 1", same(combobox_item#(c#, 1, "ALPHA"), c#))
x = report("set item 4", same(combobox_item#(c#, 4, "x"), c#))
x = texts(c#)
x = report("delete 4", combobox_delete(c#, 4))
x = report("delete 0", combobox_delete(c#, 0))
x = texts(c#)

' search ignores the case of A to Z only; the first of equal entries wins
x = combobox_add(c#, "beta")
x = combobox_add(c#, "Ärger")
x = report("indexof BETA", combobox_indexof(c#, "BETA"))
x = report("indexof alpha", combobox_indexof(c#, "alpha"))
x = report("indexof ärger", combobox_indexof(c#, "ärger"))
x = report("indexof none", combobox_indexof(c#, "none"))

' the chosen entry: a real change raises change inside the call, once
x# = combobox_onchange#(c#, "Changed")
x# = combobox_onchange#(other#, "Changed")
x = combobox_add(other#, "one")
x = combobox_add(other#, "two")
PRINTLN "choose 2"
x# = combobox_itemindex#(c#, 2.7)
PRINTLN "after: other chosen "; combobox_itemindex(other#)
PRINTLN "choose 2 again"
x# = combobox_itemindex#(c#, 2)
PRINTLN "choose -1"
x# = combobox_itemindex#(c#, -1)
x# = combobox_itemindex#(c#, 1)
PRINTLN "choose 99"
x# = combobox_itemindex#(c#, 99)
x = report("chosen after 99", combobox_itemindex(c#))
x# = combobox_onchange#(c#, "")
' the chosen entry keeps its place when others come and go; when it goes, none is chosen
x# = combobox_itemindex#(c#, 1)
x = combobox_insert(c#, 0, "zero")
x = texts(c#)
x = combobox_delete(c#, 0)
x = texts(c#)
x = combobox_delete(c#, 1)
x = texts(c#)
x# = combobox_itemindex#(c#, 0)
x = report("clear", combobox_clear(c#))
x = texts(c#)
x = report("clear empty", combobox_clear(c#))
x = report("delete on empty", combobox_delete(c#, 0))

' drop-down count, align subset, margins
x# = combobox_dropdowncount#(c#, 3.9)
PRINTLN "dropdown "; combobox_dropdowncount(c#)
x# = combobox_dropdowncount#(c#, -2)
PRINTLN "dropdown "; combobox_dropdowncount(c#)
x# = combobox_align#(c#, 5)
PRINTLN "align 5 -> "; combobox_align(c#)
x# = combobox_align#(c#, 11)
PRINTLN "align 11 -> "; combobox_align(c#)
x# = combobox_align#(c#, 0)
x# = combobox_margin#(c#, 4)
PRINTLN "margins "; combobox_marginleft(c#); combobox_margintop(c#); combobox_marginright(c#); combobox_marginbottom(c#)
' the resize event passes no size; a move raises none
x# = combobox_onresize#(c#, "Resized")
x# = combobox_size#(c#, 90, 30)
x# = combobox_move#(c#, 5, 6)
x# = combobox_bounds#(c#, 0, 0, 150, 22)
x# = combobox_onresize#(c#, "")
x# = combobox_dragmode#(c#, 1)
PRINTLN "dragmode "; combobox_dragmode(c#)
x# = combobox_dragmode#(c#, 7)
PRINTLN "dragmode 7 -> "; combobox_dragmode(c#)
x# = combobox_tag#(c#, 12.9)
x# = combobox_taborder#(c#, 3)
x# = combobox_opacity#(c#, 2)
PRINTLN "tag "; combobox_tag(c#); " taborder "; combobox_taborder(c#); " opacity "; combobox_opacity(c#)

' checks: nil, another kind, freed; setters still return the handle
x = report("add nil", combobox_add(nil#, "x"))
x = report("itemindex of a window", combobox_itemindex(f#))
x = report("indexof nil", combobox_indexof(nil#, "x"))
x = report("combobox# nil", same(combobox#(nil#), nil#))
x = report("parent nil", same(combobox_parent#(c#, nil#), c#))
x = report("parent stays", same(combobox_parent#(c#), f#))
x = report("onclick mixed case", same(combobox_onclick#(c#, "MyClick"), c#))
PRINTLN "  stored "; combobox_onclick$(c#)
x = report("free", combobox_free(other#))
x = report("count of freed", combobox_count(other#))
x = report("set of freed", same(combobox_item#(other#, 0, "x"), other#))
x = report("free twice", combobox_free(other#))
PRINTLN combobox_strerror$(5); " / "; combobox_strerror$(4.7); " / "; combobox_strerror$(6); " / "; combobox_strerror$(-1); " / "; combobox_strerror$(1)
x = report("clearerror", combobox_clearerror())
