' Recursive Fibonacci: user-function calls and returns.
FUNCTION fib(n)
  IF n < 2 THEN RETURN n
  RETURN fib(n - 1) + fib(n - 2)
ENDFUNCTION
n = 30
IF environ$("BENCH_SMOKE") <> "" THEN n = 10
PRINTLN fib(n)
