' Long lists: an entry's handle, once asked for, stays the same and follows
' its entry through inserts and deletes around it; deleting and clearing
' free the entries whichever way they were made, also when two lists were
' filled in turn.
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION

f# = form#()
a# = listbox#(f#)
b# = listbox#(f#)
FOR i = 0 TO 2999
  x = listbox_add(a#, "a" + str$(i))
  h# = listbox_additem#(b#, "b" + str$(i))
NEXT
m# = listbox_itemat#(a#, 1500)
PRINTLN "same handle "; same(m#, listbox_itemat#(a#, 1500)); " text "; listboxitem_text$(m#)
x = listbox_insert(a#, 0, "first")
x = listbox_delete(a#, 2999)
PRINTLN "moved to "; listboxitem_index(m#); " of "; listbox_count(a#); ", last "; listbox_item$(a#, 2999)
x = listbox_delete(a#, listboxitem_index(m#))
PRINTLN "deleted: "; listboxitem_index(m#); " ["; listbox_error(); "] now "; listbox_item$(a#, 1501)
x# = listbox_itemindex#(a#, 2000)
x = listbox_delete(a#, 10)
PRINTLN "current "; listbox_itemindex(a#); " "; listbox_selected$(a#)
l# = listbox_itemat#(b#, 2999)
PRINTLN "clear "; listbox_clear(b#); ": "; listboxitem_index(h#); " "; listboxitem_index(l#); " "; listbox_count(b#)
PRINTLN "a keeps "; listbox_count(a#); ", a2998 at "; listbox_indexof(a#, "a2998")
n# = listbox_itemat#(a#, 0)
PRINTLN "free "; form_free(f#); ": "; listboxitem_index(n#); " ["; listbox_error(); "]"
