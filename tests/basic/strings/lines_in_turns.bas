' Long texts read line by line in turns, two, three and five of them (more
' than are kept at once), one text field by field with two separators in
' turns, and a text replaced by another of the same length between reads
crlf$ = chr$(13) + chr$(10)
a$ = ""
b$ = ""
c$ = ""
d$ = ""
e$ = ""
w$ = ""
n = 1000
FOR i = 0 TO n - 1
  a$ = a$ + "a" + str$(i) + crlf$
  b$ = b$ + "bb" + str$(i) + chr$(10)
  c$ = c$ + "ccc" + str$(i) + chr$(13)
  d$ = d$ + "d" + str$(i) + chr$(10) + chr$(10)
  e$ = e$ + str$(i) + "e" + crlf$
  w$ = w$ + str$(i) + ";x" + str$(i) + " "
NEXT
bad2 = 0
bad3 = 0
bad5 = 0
FOR i = 0 TO n - 1
  IF line$(a$, i) <> "a" + str$(i) THEN bad2 = bad2 + 1
  IF line$(b$, i) <> "bb" + str$(i) THEN bad2 = bad2 + 1
NEXT
FOR i = n - 1 TO 0 STEP -1
  IF line$(c$, i) <> "ccc" + str$(i) THEN bad3 = bad3 + 1
  IF line$(a$, i) <> "a" + str$(i) THEN bad3 = bad3 + 1
  IF line$(b$, i) <> "bb" + str$(i) THEN bad3 = bad3 + 1
NEXT
FOR i = 0 TO n - 1
  IF line$(a$, i) <> "a" + str$(i) THEN bad5 = bad5 + 1
  IF line$(b$, i) <> "bb" + str$(i) THEN bad5 = bad5 + 1
  IF line$(c$, i) <> "ccc" + str$(i) THEN bad5 = bad5 + 1
  IF line$(d$, 2 * i) <> "d" + str$(i) OR line$(d$, 2 * i + 1) <> "" THEN bad5 = bad5 + 1
  IF line$(e$, i) <> str$(i) + "e" THEN bad5 = bad5 + 1
NEXT
PRINTLN bad2; " "; bad3; " "; bad5; " ["; line$(a$, n); "] "; line$(d$, 2 * n - 1); "|"; line$(e$, n - 1)
bad = 0
FOR i = 1 TO n
  IF word$(w$, i, " ") <> str$(i - 1) + ";x" + str$(i - 1) THEN bad = bad + 1
  IF i > 1 THEN
    IF word$(w$, i, ";") <> "x" + str$(i - 2) + " " + str$(i - 1) THEN bad = bad + 1
  END IF
NEXT
PRINTLN bad; " "; word$(w$, 1, ";"); " ["; word$(w$, n + 1, " "); "] "; word$(w$, n + 1, ";"); " "; count(a$); " "; wordcount(w$, ";")
' the same length, the breaks elsewhere: every other line now empty
x$ = line$(a$, 900)
a$ = replacestr$(a$, crlf$, chr$(10) + chr$(10))
PRINTLN line$(a$, 900); " ["; line$(a$, 901); "] "; line$(a$, 1800); " "; line$(b$, 900); " "; count(a$)
