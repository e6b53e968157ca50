' RETURN without GOSUB is a runtime error, inside a SELECT block as outside.
PRINTLN "before"
SELECT CASE 1
CASE 1
  RETURN
END SELECT
PRINTLN "not reached"
