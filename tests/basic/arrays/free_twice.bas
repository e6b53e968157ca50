' Freeing an array twice ends the run at the second call.
a# = sdim#(3)
PRINTLN arr_free(a#)
PRINTLN arr_free(a#)
