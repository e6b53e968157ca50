' a button property set and read back 10^6 times
w# = form#("bench", 800, 600)
b# = button#(w#, "B", 0, 0, 80, 22)
s = 0
FOR i = 1 TO 1000000
  x# = button_x#(b#, i MOD 500)
  s = s + button_x(b#)
NEXT
PRINTLN s
