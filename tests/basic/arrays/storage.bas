' Numeric, text and handle arrays: storage, information and freeing.
a# = dim#(3, 2)
a#[2, 1] = 7
a#[1, 2.9] = 8
FOR j = 1 TO 2
  FOR i = 1 TO 3
    PRINT a#[i, j]; " "
  NEXT
NEXT
PRINTLN
PRINTLN ndims(a#); " "; ubound(a#, 1); " "; ubound(a#, 2); " "; lbound(a#, 2); " "; arraysize(a#); " "; arraytype(a#); " "; arraytypename$(a#)
s# = sdim#(4)
s#$[1] = "A"
s#$[2] = s#$[1] + "B"
s#$[3] = s#$[2] + "C"
PRINTLN s#$[1]; s#$[2]; s#$[3]; " ["; s#$[4]; "] "; arraytypename$(s#); " "; arraytype(s#)
p# = pdim#(2)
p##[1] = s#
t# = p##[1]
PRINTLN t#$[3]; " "; arraytype(p#); " "; arraytypename$(p#)
PRINTLN "nil element: "; arr_free(p##[2])
PRINTLN arr_free(p#); " "; s#$[3]
