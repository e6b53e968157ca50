' List boxes: defaults, the item list rules, entries with handles of their
' own, search, the current entry and its change event, selections, fonts
' of the entries, moving out of the window, errors and the error texts
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION report(what$, r)
  PRINTLN what$; " -> "; r; " ["; listbox_error(); "] "; listbox_errormsg$()
  RETURN 0
ENDFUNCTION
FUNCTION texts(o#) LOCAL s$, i
  s$ = ""
  FOR i = 0 TO listbox_count(o#) - 1
    s$ = s$ + listbox_item$(o#, i) + ","
  NEXT
  PRINTLN "  ["; s$; "] current "; listbox_itemindex(o#); " selected "; listbox_selcount(o#)
  RETURN 0
ENDFUNCTION
FUNCTION Changed(o#)
  PRINTLN "  change to "; listbox_itemindex(o#); " "; listbox_selected$(o#)
  RETURN 0
ENDFUNCTION
FUNCTION Resized(o#)
  PRINTLN "  resize "; listbox_width(o#); " "; listbox_height(o#)
  RETURN 0
ENDFUNCTION

f# = form#()
nil# = pointer#(0)
l# = listbox#(f#)
PRINTLN listbox_width(l#); " "; listbox_height(l#); " multiselect "; listbox_multiselect(l#); " current "; listbox_itemindex(l#); " selcount "; listbox_selcount(l#); " count "; listbox_count(l#)
PRINTLN "focus "; listbox_focus(l#); " "; listbox_strerror$(1)

' entries and their handles
a# = listbox_additem#(l#, "apple")
PRINTLN "additem: index "; listboxitem_index(a#); " text "; listboxitem_text$(a#); " same as itemat 0 "; same(listbox_itemat#(l#, 0), a#)
x = report("add Pear", listbox_add(l#, "Pear"))
x = report("insert at count", listbox_insert(l#, 2, "plum"))
x = report("insert at count + 1", listbox_insert(l#, 4, "x"))
x = report("insert at 0", listbox_insert(l#, 0, "fig"))
x = texts(l#)
PRINTLN "apple moved to "; listboxitem_index(a#)
x = report("itemat count", same(listbox_itemat#(l#, 4), nil#))
x = report("item -1 [" + listbox_item$(l#, -1) + "]", 0)
x = report("item -0.5 [" + listbox_item$(l#, -0.5) + "]", 0)
x = report("set item 5", same(listbox_item#(l#, 5, "x"), l#))
x# = listboxitem_text#(a#, "Apple")
PRINTLN "renamed "; listbox_item$(l#, 1)

' search counts case
x = report("indexof Pear", listbox_indexof(l#, "Pear"))
x = report("indexof pear", listbox_indexof(l#, "pear"))

' a removed entry's handle dies
p# = listbox_itemat#(l#, 2)
x = report("delete 2", listbox_delete(l#, 2))
x = report("index of removed", listboxitem_index(p#))
x = report("text of removed [" + listboxitem_text$(p#) + "]", 0)
x = report("select removed", same(listboxitem_isselected#(p#, 1), p#))
x = report("text of nil [" + listboxitem_text$(nil#) + "]", 0)
x = report("index of a list box", listboxitem_index(l#))
x = report("list box built-in on an entry", listbox_count(a#))
x = texts(l#)

' the current entry: a real change raises change inside the call
x# = listbox_onchange#(l#, "Changed")
PRINTLN "make 1 current"
x# = listbox_itemindex#(l#, 1.5)
PRINTLN "again"
x# = listbox_itemindex#(l#, 1)
x = texts(l#)
PRINTLN "make 99 current"
x# = listbox_itemindex#(l#, 99)
x = texts(l#)
x# = listbox_itemindex#(l#, 2)
x# = listbox_onchange#(l#, "")
x = listbox_insert(l#, 0, "date")
x = texts(l#)
x = listbox_delete(l#, 3)
x = texts(l#)

' selections
x = report("selectitem out of range", same(listbox_selectitem#(l#, 7, 1), l#))
x = report("isselected -1", listbox_isselected(l#, -1))
x = report("isselected count", listbox_isselected(l#, listbox_count(l#)))
x# = listbox_selectitem#(l#, 0, 1)
x# = listbox_selectitem#(l#, 2, 1)
PRINTLN "single: selcount "; listbox_selcount(l#); " "; listbox_isselected(l#, 0); listbox_isselected(l#, 2)
x# = listbox_multiselect#(l#, 1)
x# = listbox_selectitem#(l#, 0, 1)
x# = listbox_selectitem#(l#, 2, 1)
PRINTLN "multi "; listbox_multiselect(l#); ": selcount "; listbox_selcount(l#); " "; listbox_isselected(l#, 0); listbox_isselected(l#, 1); listbox_isselected(l#, 2)
x# = listboxitem_isselected#(listbox_itemat#(l#, 1), 1)
PRINTLN "by handle "; listboxitem_isselected(listbox_itemat#(l#, 1)); " selcount "; listbox_selcount(l#)
x# = listbox_selectitem#(l#, 0, 0)
PRINTLN "deselect 0: selcount "; listbox_selcount(l#)
PRINTLN "clearselection "; listbox_clearselection(l#); " selcount "; listbox_selcount(l#)
PRINTLN "selectall "; listbox_selectall(l#); " selcount "; listbox_selcount(l#)
x# = listbox_multiselect#(l#, 0)
PRINTLN "single again: "; listbox_multiselect(l#); " selcount "; listbox_selcount(l#)

' properties; the resize event passes no size
x# = listbox_onresize#(l#, "Resized")
x# = listbox_bounds#(l#, 1.5, 2, 120, 90)
x# = listbox_onresize#(l#, "")
x# = listbox_align#(l#, 9)
PRINTLN "align "; listbox_align(l#); " "; listbox_x(l#); " "; listbox_y(l#); " "; listbox_width(l#) - form_clientwidth(f#); " "; listbox_height(l#) - form_clientheight(f#)
x# = listbox_align#(l#, 6)
PRINTLN "align 6 -> "; listbox_align(l#)
x# = listbox_margins#(l#, 1, 2, 3, 4)
PRINTLN "margins "; listbox_marginleft(l#); listbox_margintop(l#); listbox_marginright(l#); listbox_marginbottom(l#)
x# = listbox_dragmode#(l#, 0.5)
PRINTLN "dragmode "; listbox_dragmode(l#)
x# = listbox_dragmode#(l#, 0)
x# = listbox_canfocus#(l#, 0)
x# = listbox_tag#(l#, -7.9)
x# = listbox_visible#(l#, 0)
PRINTLN "canfocus "; listbox_canfocus(l#); " tag "; listbox_tag(l#); " visible "; listbox_visible(l#); " focused "; listbox_isfocused(l#)
x# = listbox_visible#(l#, 1)

' fonts of the entries
e# = listbox#(f#, 200, 10, 100.5, 80)
PRINTLN "empty: ["; listbox_fontcolor$(e#); "] "; listbox_fontsize(e#); " ["; listbox_fontfamily$(e#); "] "; listbox_bold(e#); " "; listbox_error()
x# = listbox_fontsize#(e#, 30)
PRINTLN "set on empty "; listbox_error(); " size "; listbox_fontsize(e#)
x = listbox_add(e#, "one")
x = listbox_add(e#, "two")
PRINTLN "defaults "; listbox_fontcolor$(e#); " "; listbox_fontsize(e#); " "; listbox_bold(e#); listbox_italic(e#); listbox_underline(e#); listbox_strikeout(e#)
x# = listbox_fontcolor#(e#, "#FF0000")
x# = listbox_fontsize#(e#, 17.5)
x# = listbox_fontfamily#(e#, "Serif")
PRINTLN "set "; listbox_fontcolor$(e#); " "; listbox_fontsize(e#); " "; listbox_fontfamily$(e#)
x# = listbox_bold#(e#, 1)
x# = listbox_italic#(e#, 1)
PRINTLN "bold italic "; listbox_bold(e#); listbox_italic(e#); listbox_underline(e#); listbox_strikeout(e#)
x# = listbox_bold#(e#, 0)
PRINTLN "bold off "; listbox_bold(e#); listbox_italic(e#)
' an entry added afterwards keeps the style's font; the getters read the first entry
x = listbox_insert(e#, 0, "zero")
PRINTLN "new first entry "; listbox_fontcolor$(e#); " "; listbox_fontsize(e#); " "; listbox_italic(e#)

' moving: nil takes the list box out of its window
x = report("parent nil", same(listbox_parent#(e#, nil#), e#))
x = report("parent now nil", same(listbox_parent#(e#), nil#))
x = report("still alive", listbox_count(e#))
x = report("parent not a window", same(listbox_parent#(e#, pointer#(987654)), e#))
x = report("parent back", same(listbox_parent#(e#, f#), e#))
x = report("parent is the window", same(listbox_parent#(e#), f#))

' clearing frees every entry: their handles die
z# = listbox_itemat#(l#, 0)
x = report("clear", listbox_clear(l#))
x = texts(l#)
x = report("index after clear", listboxitem_index(z#))
x = report("clear empty", listbox_clear(l#))
x = report("delete on empty", listbox_delete(l#, 0))

' freeing the list box frees its entries
w# = listbox_additem#(e#, "last")
x = report("free", listbox_free(e#))
x = report("entry of a freed list box", listboxitem_index(w#))
x = report("freed list box", listbox_count(e#))
x = report("add to nil", listbox_add(nil#, "x"))
x = report("additem to nil", same(listbox_additem#(nil#, "x"), nil#))
x = report("listbox# nil", same(listbox#(nil#), nil#))
PRINTLN listbox_strerror$(5); " / "; listbox_strerror$(4.7); " / "; listbox_strerror$(6); " / "; listbox_strerror$(-1)
x = report("clearerror", listbox_clearerror())
