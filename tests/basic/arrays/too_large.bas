' An element count beyond the supported range fails before allocating.
a# = dim#(100000, 100000, 100000)
PRINTLN "not reached"
