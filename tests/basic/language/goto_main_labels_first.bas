' A jump in the main program goes to the main program's own label first,
' also when a function earlier in the source has a label of the same name.
FUNCTION pick$(k)
  ON k GOTO p1, p2, p3
  RETURN "none"
p1: RETURN "f-p1"
p2: RETURN "f-p2"
p3: RETURN "f-p3"
ENDFUNCTION
ON 2 GOTO p1, p2
PRINTLN "no target"
p1: PRINTLN "main p1"
GOTO done
p2: PRINTLN "main p2"
GOSUB p3
ON 1 GOSUB p3
GOTO p1
PRINTLN "never"
p3: PRINTLN "main p3"
RETURN
done:
PRINTLN pick$(1); " "; pick$(2); " "; pick$(3); " "; pick$(4)
