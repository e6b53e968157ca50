' Track bar events that the program causes: the value setter raises
' tracking and change before it returns, only on a real change (a clamp by
' the range or the frequency counts); inside an event function they are
' dropped; a track bar freed by its own function
FUNCTION OnSlide(t#)
  PRINTLN "  change "; trackbar_value(t#)
ENDFUNCTION
FUNCTION Track(t#)
  PRINTLN "  tracking "; trackbar_value(t#)
ENDFUNCTION
FUNCTION Nested(t#)
  PRINTLN "  outer "; trackbar_value(t#)
  x# = trackbar_value#(t#, 1)
  PRINTLN "  inner "; trackbar_value(t#)
ENDFUNCTION
FUNCTION FreeMe(t#)
  PRINTLN "  free "; trackbar_free(t#); " "; trackbar_error()
ENDFUNCTION
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION

w# = form#("bars", 400, 300)
t# = trackbar#(w#)
x# = trackbar_onchange#(t#, "OnSlide")
x# = trackbar_ontracking#(t#, "TRACK")
PRINTLN trackbar_onchange$(t#); " "; trackbar_ontracking$(t#)
PRINTLN "set 40"
x# = trackbar_value#(t#, 40)
PRINTLN "set 40 again"
x# = trackbar_value#(t#, 40)
PRINTLN "set 150"
x# = trackbar_value#(t#, 150)
PRINTLN "set 150 again"
x# = trackbar_value#(t#, 150)
PRINTLN "max 50"
x# = trackbar_max#(t#, 50)
PRINTLN "max 100"
x# = trackbar_max#(t#, 100)
PRINTLN "frequency 20"
x# = trackbar_value#(t#, 33)
x# = trackbar_frequency#(t#, 20)
PRINTLN "set 41 (still 40)"
x# = trackbar_value#(t#, 41)
x# = trackbar_frequency#(t#, 0)
PRINTLN "unhooked tracking"
x# = trackbar_ontracking#(t#, "")
x# = trackbar_value#(t#, 7)
PRINTLN "nested"
x# = trackbar_onchange#(t#, "Nested")
x# = trackbar_value#(t#, 8)
PRINTLN "value "; trackbar_value(t#)
PRINTLN "freed by its change function"
x# = trackbar_onchange#(t#, "FreeMe")
r# = trackbar_value#(t#, 10)
PRINTLN "after "; same(r#, t#); " "; trackbar_value(t#); " "; trackbar_errormsg$()
