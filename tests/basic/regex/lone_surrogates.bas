' Texts cut inside a surrogate pair hold a lone surrogate; it counts as one
' character, positions stay in code units and returned texts keep it.
FUNCTION same(a$, b$)
  IF a$ = b$ THEN RETURN 1
  RETURN 0
ENDFUNCTION
hi$ = left$("😀", 1)
lo$ = right$("😀", 1)
t$ = "x" + hi$ + "y" + lo$
PRINTLN regex_count(".", "ab" + hi$, 0); " "; regex_count(".", t$); " "; regex_count(".", "😀", 0)
PRINTLN regex_match(regex_escape$(t$), t$); " "; regex_matchfull(regex_escape$(t$), t$)
PRINTLN regex_findpos("y", t$); " "; regex_findpos(lo$, t$); " "; regex_findlen(".y", t$)
PRINTLN same(regex_find$(".y", t$), hi$ + "y"); " "; same(regex_find$("y.", t$), "y" + lo$)
PRINTLN same(regex_replace$("y", t$, "-"), "x" + hi$ + "-" + lo$); " "; same(regex_replacefirst$("x.", t$, ""), "y" + lo$)
s# = regex_split#(hi$, "a" + hi$ + "b")
PRINTLN strings_count(s#); " "; strings_commatext$(s#)
g# = regex_groups#("x(.)y(.)", t$)
PRINTLN strings_count(g#); " "; same(strings_strings$(g#, 1), hi$); " "; same(strings_strings$(g#, 2), lo$)
u$ = lo$ + "a" + hi$ + "b" + lo$
PRINTLN regex_count(hi$, u$); " "; regex_count(lo$, u$); " "; regex_count(hi$ + lo$, hi$ + lo$)
PRINTLN regex_findlen("😀", "a😀"); " "; regex_findpos("😀", "a😀")
