' Every built-in answers what one search over the whole text answers:
' (*NOTEMPTY) and (*NOTEMPTY_ATSTART) with flags, groups repeated far more
' than a thousand times, and texts of 4,000 and 5,000 code units alike
FUNCTION Shown$(r$)
  RETURN left$(replacestr$(replacestr$(r$, chr$(13), "~"), chr$(10), "~"), 12)
ENDFUNCTION

FUNCTION Show(p$, t$) LOCAL l#, s#, g#, r$
  l# = regex_findall#(p$, t$)
  s# = regex_split#(p$, t$)
  g# = regex_groups#(p$, t$)
  r$ = regex_replace$(p$, t$, "<$&>")
  PRINTLN regex_match(p$, t$); regex_matchfull(p$, t$); " "; regex_findpos(p$, t$); " "; regex_findlen(p$, t$); " "; len(regex_find$(p$, t$)); " "; regex_count(p$, t$); " "; strings_count(l#); " "; len(r$); " "; Shown$(r$); " "; len(regex_replacefirst$(p$, t$, "<>")); " "; strings_count(s#); " "; strings_count(g#); " "; regex_groupcount(p$, t$); " "; len(regex_group$(p$, t$, 1))
  l# = regex_findall#(p$, t$, 0)
  s# = regex_split#(p$, t$, 0)
  g# = regex_groups#(p$, t$, 0)
  r$ = regex_replace$(p$, t$, "<$&>", 0)
  PRINTLN regex_match(p$, t$, 0); regex_matchfull(p$, t$, 0); " "; regex_findpos(p$, t$, 0); " "; regex_findlen(p$, t$, 0); " "; len(regex_find$(p$, t$, 0)); " "; regex_count(p$, t$, 0); " "; strings_count(l#); " "; len(r$); " "; Shown$(r$); " "; len(regex_replacefirst$(p$, t$, "<>", 0)); " "; strings_count(s#); " "; strings_count(g#); " "; len(regex_group$(p$, t$, 1, 0))
ENDFUNCTION

q$ = chr$(34)
crlf$ = chr$(13) + chr$(10)
t$ = "ab" + crlf$ + "cd" + crlf$ + crlf$ + "x" + chr$(10) + "y"
x = Show("(*NOTEMPTY)a*", "baaab")
x = Show("(*NOTEMPTY)\z", "abc")
x = Show("(*NOTEMPTY_ATSTART)a*", "baaa")
x = Show("(a|b)*c", string$(1250, 97) + "c")
s$ = q$ + "(?:[^" + q$ + "\\\\]|\\\\.)*" + q$
x = Show(s$, q$ + string$(100000, 120) + q$)
x = Show("^(\w|-)+$", string$(100000, 97))
PRINTLN regex_findlen(s$, q$ + string$(1000000, 120) + q$); " "; regex_findlen("^(\w|-)+$", string$(1000000, 97)); " "; regex_count("(a|b)*c", mulstring$(string$(999999, 97) + "c", 3))
x = Show("(a|b)+(*COMMIT)", "x" + mulstring$("ab", 400) + "!" + string$(5000, 120))
x = Show("(?m)^\n(*COMMIT)", t$)
x = Show("(?m)^\n(*COMMIT)", t$ + string$(5000, 113))
x = Show("^(?:(?(?=a)(?:a|aa)+c)|a+!)", string$(32, 97) + "!" + string$(5000, 120))
x = Show("(*LIMIT_HEAP=1)\G((?(?=a)a|b))+", mulstring$("ab", 300) + "!" + string$(5000, 120))
x = Show("(*LIMIT_DEPTH=100)\G((?(?=a)a|b))+", mulstring$("ab", 300) + "!" + string$(5000, 120))
FOR n = 4000 TO 5000 STEP 1000
  x = Show("(?m)^\s*b(*SKIP)c|\Gab", "ab" + string$(n, 97) + crlf$ + "b" + crlf$ + "bc")
NEXT
' A pattern's own limits, met only on lines one search does not skip,
' answer the same every time
p$ = "(*CRLF)(*NO_JIT)(*LIMIT_DEPTH=5)(?m)^(?:a|b)+c"
u$ = "ac" + crlf$ + mulstring$("abababab" + crlf$, 60)
FOR i = 1 TO 5 : PRINT regex_count(p$, u$); strings_count(regex_split#(p$, u$)); " " : NEXT
PRINTLN ""
PRINTLN regex_count("(*CRLF)(*NO_JIT)(*LIMIT_HEAP=1)(?m)^(?:a|b)+c", u$)
' A word outside quotes, past the length where verbs once cost a window each
p$ = q$ + "[^" + q$ + "]*" + q$ + "(*SKIP)(*FAIL)|\\bword\\b"
PRINTLN regex_findpos(p$, left$(mulstring$("some " + q$ + "word" + q$ + " of text ", 1000), 15995) + " word")
