' Recursive Fibonacci: user-function calls and returns.
FUNCTION fib(n)
  IF n < 2 THEN RETURN n
  RETURN fib(n - 1) + fib(n - 2)
ENDFUNCTION
PRINTLN fib(30)
