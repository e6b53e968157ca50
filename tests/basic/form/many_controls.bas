' A shown window of 100,000 buttons paints, resizes and frees: Qt paints
' overlapping siblings by recursion, a stack frame per sibling.
w# = form#("Many buttons", 800, 600)
x = form_show(w#)
FOR i = 0 TO 99999
  b# = button#(w#, "Button", (i MOD 200) * 4, int(i / 200) * 1.2, 80, 22)
NEXT
x = processmessages()
x# = form_width#(w#, 640)
x = processmessages()
PRINTLN "painted "; button_x(b#)
x = form_free(w#)
PRINTLN "freed"
