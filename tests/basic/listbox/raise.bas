' A failure of the platform in a built-in that does not catch it ends the
' run, also for a list box taken out of its window; the item built-ins
' record theirs instead
f# = form#()
l# = listbox#(f#)
i# = listbox_additem#(l#, "entry")
inner# = label#(l#, "inside")
x# = listbox_parent#(l#, pointer#(0))
PRINTLN "detached "; listbox_error(); " "; listboxitem_index(i#)
x# = listbox_parent#(l#, inner#)
PRINTLN "not reached"
