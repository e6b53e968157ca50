' An assignment that appends to its own variable gives what joining gives,
' whatever is added, also when the added parts read or change the variable.
FUNCTION change$(x$)
  s$ = "changed"
  RETURN x$
ENDFUNCTION

FUNCTION numbers$(n) LOCAL out$, i
  FOR i = 1 TO n
    out$ = out$ + str$(i) + ","
  NEXT
  RETURN out$
ENDFUNCTION

FUNCTION wrap$(t$)
  t$ = t$ + ("]" + "!")
  RETURN t$
ENDFUNCTION

s$ = "a"
s$ = s$ + "b" + change$("c") + "d"
PRINTLN s$
s$ = "q"
s$ = s$ + str$(len(s$)) + s$
PRINTLN s$
s$ = "ab"
s$ = s$ + s$ + s$
PRINTLN s$
s$ = "x"
s$ = s$ / "y" + "z"
PRINTLN s$
s$ = "abc"
s$ = s$ + "d" - 2 + "e"
PRINTLN s$
s$ = "k"
t$ = s$
s$ = s$ + chr$(33) + mid$("xyz", 1, 1)
PRINTLN s$; " "; t$
PRINTLN numbers$(5)
a$ = "x"
PRINTLN wrap$(a$); " "; a$
