' Regular-expression searches with many matches over long texts: every
' "b" of a text of 12,000,000 characters holding 4,000,000, and a
' backtracking pattern over 20,000 letters that never matches
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
thousands = 4000 * scale
letters = 20000 * scale
IF environ$("BENCH_SMOKE") <> "" THEN
  thousands = 4 * scale
  letters = 200 * scale
ENDIF
s$ = mulstring$(mulstring$("aab", 1000), thousands)
a$ = mulstring$("a", letters)
t = now()
n = regex_count("b", s$)
m = regex_count("(?=(a+))\1\d", a$)
PRINTLN n; " "; m
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
