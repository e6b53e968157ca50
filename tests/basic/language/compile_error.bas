' A compile error is reported with its position, line and message; nothing runs.
PRINTLN "never"
FOR i = 1 TO 3
  PRINTLN i
WEND
