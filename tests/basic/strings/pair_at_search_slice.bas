' Ignoring case, a find that begins with a lone low surrogate never matches
' the low half of a pair: not where the pair falls at the start of one of
' the search's slices, nor where a search goes on from inside a pair.
f$ = chr$(56832) + string$(65536, 97)
r$ = ""
FOR k = 254 TO 258
  t$ = string$(k - 1, 120) + chr$(55357) + f$ + string$(300, 120)
  r$ = r$ + str$(len(replacetext$(t$, f$, "")) - len(t$)) + " "
NEXT
PRINTLN rtrim$(r$)
g$ = chr$(56832) + "X" + chr$(55357)
PRINTLN len(replacetext$(g$ + lcase$(g$), g$, "-")); " "; len(replacetext$(g$ + "x" + g$, g$, "-"))
