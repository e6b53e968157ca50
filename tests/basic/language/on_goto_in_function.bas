' ON ... GOTO inside a function picks among the function's own labels;
' each function may have labels of the same name.
FUNCTION pick$(k)
  ON k GOTO p1, p2
  RETURN "none"
p1: RETURN "first"
p2: RETURN "second"
ENDFUNCTION
FUNCTION count(k) LOCAL n
  n = 0
again:
  n = n + 1
  ON k GOTO p1
  RETURN n
p1:
  k = k - 1
  ON 1 GOTO again
ENDFUNCTION
PRINTLN pick$(2); " "; pick$(1); " "; pick$(3)
PRINTLN count(1)
