' String grids let a platform failure end the run: here a grid is moved
' into a label that lies inside it, which the platform refuses
w# = form#()
g# = stringgrid#(w#)
l# = label#(g#, "inside")
PRINTLN "label in grid "; number(label_parent#(l#)) - number(g#)
x# = stringgrid_parent#(g#, l#)
PRINTLN "not reached"
