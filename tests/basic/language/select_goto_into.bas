' A jump into a SELECT block from outside it is refused: the block's
' selector was never pushed.
GOTO inside
SELECT CASE 1
CASE 1
inside: PRINTLN "in"
END SELECT
