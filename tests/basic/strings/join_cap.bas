' Joining texts stops at the text cap (268435456 characters) with a runtime
' error, before the joined text takes any memory.
a$ = "x"
FOR i = 1 TO 27
  a$ = a$ + a$
NEXT i
a$ = a$ + "x"
PRINTLN len(a$)
c$ = a$ + a$
PRINTLN "not reached"
