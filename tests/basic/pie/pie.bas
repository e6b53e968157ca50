' Pies: defaults (filled, end angle -90), angles, errors that stay until
' cleared, created or freed away, the two-text checks, a resize that
' passes the pie alone
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION OnPieResize(o#)
  PRINTLN "resize "; pie_width(o#); " x "; pie_height(o#)
ENDFUNCTION
FUNCTION WithSize(o#, w, h)
  PRINTLN "not called"
ENDFUNCTION
w# = form#("shapes", 300, 200)
nil# = pointer#(0)
p# = pie#(w#)
PRINTLN "size "; pie_width(p#); " x "; pie_height(p#); " at "; pie_x(p#); ","; pie_y(p#); " align "; pie_align(p#)
PRINTLN "angles "; pie_startangle(p#); " "; pie_endangle(p#); " fill "; pie_fill$(p#); " stroke "; pie_stroke$(p#); " thickness "; pie_strokethickness(p#); " hittest "; pie_hittest(p#)
q# = pie#(w#, 10, 20, 200, 100)
PRINTLN "nnnn "; pie_x(q#); ","; pie_y(q#); " "; pie_width(q#); " x "; pie_height(q#); " error "; pie_error()
r# = pie#(w#, 60, 70)
PRINTLN "nn "; pie_width(r#); " x "; pie_height(r#)

' angles
x# = pie_angles#(p#, 30, 120)
PRINTLN pie_startangle(p#); " "; pie_endangle(p#)
x# = pie_angles#(p#, 400, -45)
x# = pie_startangle#(q#, 0.00005)
PRINTLN pie_startangle(p#); " "; pie_endangle(p#); " "; pie_startangle(q#)
x# = pie_startangle#(q#, 0.1)
PRINTLN pie_startangle(q#)
x# = pie_fillnone#(q#)
PRINTLN "fillnone "; pie_fill$(q#)
x# = pie_fill#(q#, "red")
PRINTLN "fill "; pie_fill$(q#)

' errors stay: a later success leaves them, clearerror, creation and free reset them
PRINTLN same(pie_startangle#(nil#, 5), nil#); " "; pie_error(); " "; pie_errormsg$()
PRINTLN pie_startangle(p#); " "; pie_error(); " "; pie_errormsg$()
PRINTLN pie_clearerror(); " "; pie_error(); " ["; pie_errormsg$(); "]"
a# = arc#(w#)
PRINTLN pie_endangle(a#); " "; pie_errormsg$()
s# = pie#(w#)
PRINTLN "created "; pie_error()
PRINTLN pie_free(s#); " "; pie_error()
PRINTLN pie_endangle(s#); " "; pie_errormsg$()
PRINTLN pie_free(r#); " "; pie_error(); " ["; pie_errormsg$(); "]"
PRINTLN same(pie#(nil#), nil#); " "; pie_errormsg$()
t# = timer#()
PRINTLN same(pie#(t#), nil#); " "; pie_errormsg$()
dead# = form#("shapes", 10, 10)
x = form_free(dead#)
PRINTLN same(pie#(dead#, 1, 2), nil#); " "; pie_errormsg$()
PRINTLN same(pie_parent#(p#, t#), p#); " "; pie_error(); " "; pie_errormsg$()
FOR i = -1 TO 7
  PRINTLN i; " "; pie_strerror$(i)
NEXT i

' a resize passes the pie alone; bounds is one change
x# = pie_onresize#(p#, "OnPieResize")
x# = pie_bounds#(p#, 1, 2, 30, 40)
x# = pie_width#(p#, 35)
x# = pie_onresize#(p#, "WithSize")
x# = pie_height#(p#, 45)
PRINTLN pie_onresize$(p#)
