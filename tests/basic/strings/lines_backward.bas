' A long text read from its last line to its first and from its last field
' to its first: the same pieces as read forward, with empty ones, every
' kind of break, and a separator that overlaps itself
crlf$ = chr$(13) + chr$(10)
t$ = ""
w$ = ""
a = 0
FOR i = 0 TO 2999
  IF i MOD 4 = 0 THEN
    t$ = t$ + "line " + str$(i) + crlf$
  ELSE IF i MOD 4 = 1 THEN
    t$ = t$ + "line " + str$(i) + chr$(10)
  ELSE IF i MOD 4 = 2 THEN
    t$ = t$ + "line " + str$(i) + chr$(13)
  ELSE
    t$ = t$ + "line " + str$(i) + crlf$ + chr$(10)
  END IF
  ' runs of 0 to 4 a's after the numbers, in turn
  w$ = w$ + str$(i) + left$("aaaa", a)
  a = a + 1
  IF a = 5 THEN a = 0
NEXT
n = count(t$)
ahead = 0
FOR i = 0 TO n - 1
  ahead = ahead + (i + 1) * len(line$(t$, i))
NEXT
back = 0
FOR i = n - 1 TO 0 STEP -1
  back = back + (i + 1) * len(line$(t$, i))
NEXT
PRINTLN n; " "; ahead; " "; back; " ["; line$(t$, n); "] "; line$(t$, n - 2); "|"; line$(t$, n - 1); "|"; line$(t$, 0)
m = wordcount(w$, "aa")
ahead = 0
FOR i = 1 TO m
  ahead = ahead + i * len(word$(w$, i, "aa"))
NEXT
back = 0
FOR i = m TO 1 STEP -1
  back = back + i * len(word$(w$, i, "aa"))
NEXT
x$ = word$(w$, m + 1, "aa")
PRINTLN m; " "; ahead; " "; back; " ["; x$; "] "; strerror(); " "; word$(w$, m - 1, "aa"); "|"; word$(w$, m, "aa"); "|"; word$(w$, 5, "aa")
