' Lines and fields read in loops, out of order, and while the text changes
t$ = "one" + chr$(13) + chr$(10) + "two" + chr$(13) + "three" + chr$(10) + chr$(10) + "five"
i = 0
WHILE i <= count(t$)
  PRINTLN i; " ["; line$(t$, i); "]"
  i = i + 1
WEND
PRINTLN line$(t$, 2); " "; line$(t$, 1); " "; line$(t$, 4)
t$ = t$ + chr$(10) + "six"
PRINTLN line$(t$, 4); " "; line$(t$, 5); " "; count(t$)
t$ = replacestr$(t$, "three", "THREE")
PRINTLN line$(t$, 2); " "; line$(t$, 3); "|"; line$(t$, 5)
w$ = "a,,b,c"
i = 1
WHILE i <= wordcount(w$, ",")
  PRINTLN i; " ["; word$(w$, i, ","); "]"
  i = i + 1
WEND
x$ = word$(w$, 5, ",")
PRINTLN strerror(); " "; word$(w$, 3, ","); " "; strerror()
w$ = w$ + ",d"
PRINTLN word$(w$, 5, ","); " "; word$(w$, 4, ";"); " "; strerror(); " "; wordcount(w$, ",")
' A long text read line by line and field by field, forward, back and
' after it changed where the reading had passed
crlf$ = chr$(13) + chr$(10)
t$ = ""
w$ = ""
FOR i = 0 TO 2999
  IF i MOD 3 = 0 THEN
    t$ = t$ + "line " + str$(i) + crlf$
  ELSE IF i MOD 3 = 1 THEN
    t$ = t$ + "line " + str$(i) + chr$(10)
  ELSE
    t$ = t$ + "line " + str$(i) + chr$(13)
  END IF
  w$ = w$ + str$(i) + ";"
NEXT
n = count(t$)
bad = 0
FOR i = 0 TO n - 1
  IF line$(t$, i) <> "line " + str$(i) THEN bad = bad + 1
  IF word$(w$, i + 1, ";") <> str$(i) THEN bad = bad + 1
NEXT
PRINTLN n; " "; wordcount(w$, ";"); " "; bad
PRINTLN line$(t$, 2500); " "; line$(t$, 10); " "; line$(t$, 2999); " ["; line$(t$, 3000); "] "; strerror()
PRINTLN word$(w$, 2500, ";"); " "; word$(w$, 11, ";"); " ["; word$(w$, 3001, ";"); "] "; strerror()
PRINTLN "["; word$(w$, 3002, ";"); "] "; strerror(); " "; word$(w$, 2999, ";")
t$ = replacestr$(t$, "line 2" + chr$(13), "line 2 ")
PRINTLN count(t$); " "; line$(t$, 2500); " "; line$(t$, 2); " "; line$(t$, 2998)
w$ = replacestr$(w$, "7;", "7,")
PRINTLN wordcount(w$, ";"); " "; word$(w$, 2500, ";"); " "; word$(w$, 8, ";"); " "; word$(w$, 2700, ";")
