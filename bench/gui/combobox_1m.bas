' 1,000,000 combo box entries added one by one, then freed with their window
w# = form#("bench", 400, 300)
c# = combobox#(w#, 0, 0, 200, 22)
FOR i = 1 TO 1000000
  x = combobox_add(c#, "Entry " + str$(i))
NEXT
PRINTLN combobox_count(c#)
x = form_free(w#)
