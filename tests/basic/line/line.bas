' Lines: defaults, line types, numbers rounded half to even everywhere,
' the line check texts and strerror ("Create failed"), a resize that
' passes the line alone, stroke off and on again
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION OnLineResize(o#)
  PRINTLN "resize "; line_width(o#); " x "; line_height(o#)
ENDFUNCTION
w# = form#("shapes", 300, 200)
nil# = pointer#(0)
l# = line#(w#)
PRINTLN "size "; line_width(l#); " x "; line_height(l#); " at "; line_x(l#); ","; line_y(l#); " align "; line_align(l#)
PRINTLN "type "; line_linetype(l#); " stroke "; line_stroke$(l#); " thickness "; line_strokethickness(l#); " hittest "; line_hittest(l#)
m# = line#(w#, 200, 30)
PRINTLN "nn "; line_x(m#); ","; line_y(m#); " "; line_width(m#); " x "; line_height(m#)
n# = line#(w#, 10, 20, 200, 30)
PRINTLN "nnnn "; line_x(n#); ","; line_y(n#); " "; line_width(n#); " x "; line_height(n#)

' line types: 1 top, 2 left, anything else the diagonal, rounded half to even
FOR i = 1 TO 9
  READ v
  x# = line_linetype#(l#, v)
  PRINTLN v; " -> "; line_linetype(l#)
NEXT i
DATA 1, 2, 3, 7, -1, 1.5, 2.5, 0.5, 1.4999
FOR i = 1 TO 3
  READ v
  x# = line_strokedash#(l#, v)
  PRINTLN "dash "; v; " -> "; line_strokedash(l#)
NEXT i
DATA 2.5, 2.6, 3.5
x# = line_tag#(l#, -3.7)
t1 = line_tag(l#)
x# = line_tag#(l#, 2.5)
PRINTLN "tag "; t1; " "; line_tag(l#)
x# = line_align#(m#, 8.6)
PRINTLN "align "; line_align(m#); " "; line_width(m#); " x "; line_height(m#)
x# = line_align#(m#, 0.5)
PRINTLN "align "; line_align(m#)
x# = line_strokecap#(l#, 0.5)
x# = line_strokejoin#(l#, 1.5)
PRINTLN "cap "; line_strokecap(l#); " join "; line_strokejoin(l#)
x# = line_strokenone#(l#)
PRINTLN "strokenone "; line_stroke$(l#)
x# = line_stroke#(l#, "red")
PRINTLN "stroke "; line_stroke$(l#)

' checks
rr# = roundrect#(w#)
PRINTLN same(line_x#(rr#, 5), rr#); " "; line_error(); " "; line_errormsg$(); " "; roundrect_x(rr#)
PRINTLN line_linetype(nil#); " "; line_errormsg$()
x = line_free(m#)
PRINTLN same(line_linetype#(m#, 1), m#); " "; line_errormsg$()
PRINTLN line_x(n#); " "; line_error()
FOR i = -1 TO 7
  PRINTLN i; " "; line_strerror$(i)
NEXT i
PRINTLN line_strerror$(3.6); " / "; line_strerror$(6.5); " / "; line_strerror$(-0.5)

' a resize passes the line alone; bounds are set field by field
x# = line_onresize#(n#, "OnLineResize")
x# = line_bounds#(n#, 1, 2, 30, 40)
x# = line_clearcallbacks#(n#)
x# = line_width#(n#, 10)
PRINTLN "["; line_onresize$(n#); "]"
