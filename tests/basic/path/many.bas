' A figure built piece by piece with the bounds read after every piece:
' the bounds, the point count, the last point and the text read back as
' they would for the same figure given at once
FUNCTION bounds$(p#)
  RETURN str$(path_boundsx(p#)) + " " + str$(path_boundsy(p#)) + " " + str$(path_boundswidth(p#)) + " " + str$(path_boundsheight(p#))
ENDFUNCTION
FUNCTION show(p#, what$)
  PRINTLN what$; ": "; path_pointcount(p#); " last "; path_lastx(p#); ","; path_lasty(p#); " bounds "; bounds$(p#)
ENDFUNCTION

w# = form#("paths", 300, 200)
p# = path#(w#, 0, 0, 200, 100)
q# = path#(w#, 0, 0, 200, 100)

' a plot of 20,000 points; the sum of the bounds read along the way
sum = 0
x# = path_moveto#(p#, 0, 0)
FOR i = 1 TO 20000
  x# = path_lineto#(p#, i / 4, (i * 37) MOD 101 - 50 + i / 1000)
  sum = sum + path_boundsx(p#) + path_boundsy(p#) + path_boundswidth(p#) + path_boundsheight(p#)
NEXT
show(p#, "plot")
PRINTLN "sum of bounds "; sum

' every kind of piece, each read at once
x# = path_clear#(p#)
show(p#, "clear")
x# = path_curveto#(p#, -10, 40, 30, -20, 5, 5)
show(p#, "leading curve")
x# = path_moveto#(p#, 100, 100)
x# = path_hlineto#(p#, 120)
show(p#, "hline")
x# = path_vlineto#(p#, 80)
show(p#, "vline")
x# = path_curveto#(p#, 140, 0, 160, 200, 180, 80)
show(p#, "curve")
x# = path_smoothcurveto#(p#, 220, 50, 230, 80)
show(p#, "smooth curve")
x# = path_quadcurveto#(p#, 240, 200, 250, 80)
show(p#, "quad curve")
x# = path_closepath#(p#)
show(p#, "close")
x# = path_lineto#(p#, 90, 90)
x# = path_closepath#(p#)
show(p#, "line and close")
x# = path_addrectangle#(p#, -30, -40, 20, 10, 4, 3)
show(p#, "rectangle")
x# = path_addellipse#(p#, 300, 10, 40, 300)
show(p#, "ellipse")
x# = path_addarc#(p#, 0, 0, 400, 30, 10, 200)
show(p#, "arc")
x# = path_scale#(p#, 0.5, 2)
show(p#, "scaled")
x# = path_lineto#(p#, -500, 7)
show(p#, "line after scale")
x# = path_rotate#(p#, 30)
show(p#, "rotated")
x# = path_translate#(p#, 3, -4)
x# = path_addarc#(p#, 10, 10, 5, 5, 0, -90)
show(p#, "translated, arc")

' the same figure given as text reads the same
x# = path_data#(q#, path_data$(p#))
show(q#, "as text")
IF path_data$(q#) = path_data$(p#) THEN
  PRINTLN "same text, length "; len(path_data$(p#))
ENDIF
x# = path_data#(q#, "M 0 0 L 10 10 A 20 30 15 1 0 70 -5 Q 80 80 90 0 T 120 10")
show(q#, "text")
x# = path_lineto#(q#, 500, -600)
show(q#, "text and line")
