' Appending to a variable in place stops at the text cap as joining does.
a$ = "x"
FOR i = 1 TO 27
  a$ = a$ + a$
NEXT i
b$ = a$ + "y"
PRINTLN len(b$)
b$ = b$ + a$ + a$
PRINTLN "not reached"
