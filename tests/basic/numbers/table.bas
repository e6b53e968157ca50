' Rounding, signs, roots, logarithms and comparisons.
PRINTLN "int   "; int(2.7); " "; int(-2.5); " "; int(-2); " "; int(-2.1)
PRINTLN "fix   "; fix(-2.7); " "; fix(-2.1); " "; fix(2.9)
PRINTLN "frac  "; frac(-2.75); " "; frac(3.25)
PRINTLN "round "; round(0.5); " "; round(1.5); " "; round(2.5); " "; round(3.5); " "; round(-2.5); " "; round(-2.6)
PRINTLN "cint  "; cint(-2.9); " "; cint(7.99)
PRINTLN "abs   "; abs(-3); " "; abs(0 - 0); " sgn "; sgn(-4); " "; sgn(0); " "; sgn(0.001)
PRINTLN "sqr   "; sqr(2); " "; sqr(144)
PRINTLN "exp   "; exp(1); " ln "; ln(exp(2))
PRINTLN "log2  "; log2(8); " "; log2(1024); " "; log2(0.125)
PRINTLN "log10 "; log10(1000); " "; log10(0.001); " "; log10(1E15)
PRINTLN "trig  "; sin(0); " "; cos(0); " "; tan(0); " "; atan2(1, 0) * 2; " "; atan2(0, -1)
PRINTLN "angle "; radtodeg(atan(1)); " "; degtorad(180)
PRINTLN "hyp   "; sinh(0); " "; cosh(0); " "; tanh(0); " "; asinh(sinh(1.5)); " "; acosh(cosh(2)); " "; atanh(tanh(0.5))
PRINTLN "max   "; max(3, 3); " "; max(-1, 2); " min "; min(-1, 2)
PRINTLN "cmp   "; cmpval(1, 1 + 1E-13); " "; cmpval(1, 1.001); " "; cmpval(1.001, 1); " "; cmpval(1, 1.001, 0.01)
PRINTLN "dom   "; sqr(-1); " "; ln(0); " "; asin(2)
n = 0
FOR i = 1 TO 1000
  r = rnd(6)
  IF r < 0 OR r > 5 OR r <> fix(r) THEN n = n + 1
  u = rnd()
  IF u < 0 OR u >= 1 THEN n = n + 1
NEXT
PRINTLN "random out of range: "; n; " "; rnd(0); " "; randomize()
