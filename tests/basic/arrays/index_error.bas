' An index outside its dimension ends the run.
a# = dim#(3, 2)
PRINTLN a#[3, 2]
PRINTLN a#[0, 1]
