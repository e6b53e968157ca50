' A match after a CR LF pair in a long text
t$ = string$(254, 97) + chr$(13) + chr$(10) + "b" + string$(5000, 97)
PRINTLN regex_findpos("(?m)^\s*b", t$); " "; regex_findlen("(?m)^\s*b", t$)
r$ = regex_replace$("(?m)^\s*b", t$, "X")
PRINTLN len(r$); " "; instr(r$, chr$(13) + chr$(10))
