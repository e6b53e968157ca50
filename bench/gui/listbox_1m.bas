' 1000000 list box entries added one by one, then freed with their window
w# = form#("bench", 400, 300)
l# = listbox#(w#, 0, 0, 400, 300)
FOR i = 1 TO 1000000
  x = listbox_add(l#, "Entry " + str$(i))
NEXT
PRINTLN listbox_count(l#)
x = form_free(w#)
