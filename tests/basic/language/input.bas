' INPUT opens a dialog and runs on; the answer calls the named function when
' messages are next processed (with REFRESHRATE 0: at every PRINT).
REFRESHRATE 0
FUNCTION got(v)
  PRINTLN "number "; v * 2
ENDFUNCTION
FUNCTION gotText$(t$)
  PRINTLN "text ["; t$; "]"
ENDFUNCTION
INPUT "Caption", "A number", 1, got
INPUT "Caption", "A text", "x", gotText$
INPUT "Caption", "Cancelled", 0, got
INPUT "Caption", "Not a number", 0, got
PRINT "answers: "
PRINTLN "program ended"
