' one line of 2^BENCH_POWER characters, without breaks, printed in the
' desktop's console (tovik --run)
p = 22
IF environ$("BENCH_POWER") <> "" THEN p = val(environ$("BENCH_POWER"))
a$ = "0123456789abcdef"
FOR i = 5 TO p
  a$ = a$ + a$
NEXT
PRINT a$
