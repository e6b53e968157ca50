' Deep recursion unwinds; built-ins take 0-based positions.
FUNCTION depth(n)
  IF n = 0 THEN RETURN 0
  RETURN 1 + depth(n - 1)
ENDFUNCTION
PRINTLN depth(500)
PRINTLN mid$("abcdef", 1, 3)
