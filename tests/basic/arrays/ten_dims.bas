' A ten-dimensional array: every element written once and read back.
a# = dim#(2, 3, 2, 2, 2, 2, 2, 2, 2, 3)
PRINTLN ndims(a#); " "; arraysize(a#)
n = 0
FOR i1 = 1 TO 2
 FOR i2 = 1 TO 3
  FOR i3 = 1 TO 2
   FOR i4 = 1 TO 2
    FOR i5 = 1 TO 2
     FOR i6 = 1 TO 2
      FOR i7 = 1 TO 2
       FOR i8 = 1 TO 2
        FOR i9 = 1 TO 2
         FOR i10 = 1 TO 3
          n = n + 1
          a#[i1, i2, i3, i4, i5, i6, i7, i8, i9, i10] = n
         NEXT
        NEXT
       NEXT
      NEXT
     NEXT
    NEXT
   NEXT
  NEXT
 NEXT
NEXT
PRINTLN n; " "; a#[1, 1, 1, 1, 1, 1, 1, 1, 1, 1]; " "; a#[2, 3, 2, 2, 2, 2, 2, 2, 2, 3]; " "; a#[2, 1, 1, 1, 1, 1, 1, 1, 1, 1]; " "; a#[1, 1, 1, 1, 1, 1, 1, 1, 1, 2]
s = 0
FOR i1 = 1 TO 2
  FOR i10 = 1 TO 3
    s = s + a#[i1, 3, 2, 1, 2, 1, 2, 1, 2, i10]
  NEXT
NEXT
PRINTLN s
PRINTLN ubound(a#, 10); " "; ubound(a#, 2)
t# = sdim#(1, 1, 1, 1, 1, 1, 1, 1, 1, 2)
t#$[1, 1, 1, 1, 1, 1, 1, 1, 1, 2] = "last"
PRINTLN t#$[1, 1, 1, 1, 1, 1, 1, 1, 1, 2]; " "; arraysize(t#)
