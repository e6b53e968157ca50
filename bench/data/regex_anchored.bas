' A count of matches that each start where the last ended (\G): every
' "ab " of a text of 10,000,000 characters
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
n = 10000000 * scale
IF environ$("BENCH_SMOKE") <> "" THEN n = 10000 * scale
s$ = mulstring$(mulstring$("ab ", 1000), n / 3000)
t = now()
PRINTLN regex_count("\Gab ", s$)
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
