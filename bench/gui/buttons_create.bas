' 10,000 buttons on one window
w# = form#("bench", 800, 600)
FOR i = 0 TO 9999
  b# = button#(w#, "Button", (i MOD 100) * 8, int(i / 100) * 6, 80, 22)
NEXT
PRINTLN button_x(b#)
