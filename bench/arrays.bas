' Arrays: a sieve over a one-dimensional numeric array, then a matrix
' product over two-dimensional ones.
n = 2000000
m = 60
IF environ$("BENCH_SMOKE") <> "" THEN
  n = 2000
  m = 6
ENDIF
p# = dim#(n)
count = 0
FOR i = 2 TO n
  IF p#[i] = 0 THEN
    count = count + 1
    j = i * i
    WHILE j <= n
      p#[j] = 1
      j = j + i
    WEND
  ENDIF
NEXT
a# = dim#(m, m)
b# = dim#(m, m)
c# = dim#(m, m)
FOR i = 1 TO m
  FOR j = 1 TO m
    a#[i, j] = i + j
    b#[i, j] = i - j
  NEXT
NEXT
FOR i = 1 TO m
  FOR j = 1 TO m
    s = 0
    FOR k = 1 TO m
      s = s + a#[i, k] * b#[k, j]
    NEXT
    c#[i, j] = s
  NEXT
NEXT
t = 0
FOR i = 1 TO m
  FOR j = 1 TO m
    t = t + c#[i, j]
  NEXT
NEXT
PRINTLN count; " "; t
