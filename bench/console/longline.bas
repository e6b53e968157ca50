' one line of 2^BENCH_POWER code units, without breaks, printed in the
' desktop's console (tovik --run): a 16-unit cell repeated. BENCH_CELL picks
' the cell: plain ASCII (the default); mixed (an accent as a combining mark,
' an emoji, a heart with its variation selector, a tab and a joined emoji
' sequence); or cjk (four ideographs, four times)
p = 22
IF environ$("BENCH_POWER") <> "" THEN p = val(environ$("BENCH_POWER"))
cell$ = environ$("BENCH_CELL")
a$ = "0123456789abcdef"
IF cell$ = "mixed" THEN a$ = "cafe" + chr$(769) + chr$(55357) + chr$(56832) + chr$(10084) + chr$(65039) + " " + chr$(9) + chr$(55357) + chr$(56425) + chr$(8205) + chr$(55357) + chr$(56507)
IF cell$ = "cjk" THEN a$ = mulstring$(chr$(20013) + chr$(25991) + chr$(23383) + chr$(28450), 4)
FOR i = 5 TO p
  a$ = a$ + a$
NEXT
PRINT a$
