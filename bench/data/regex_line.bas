' Regular-expression searches over one long line with no match: a
' required character that the line lacks, after a letter at every place
' (1,000,000 letters), and after a word that recurs (1,000,000 characters
' of "abc def "), each search done ten times
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
n = 1000000 * scale
IF environ$("BENCH_SMOKE") <> "" THEN n = 1000 * scale
a$ = mulstring$(string$(1000, 97), n / 1000)
w$ = mulstring$(mulstring$("abc def ", 125), n / 1000)
t = now()
found = 0
FOR i = 1 TO 10
  found = found + regex_findpos("a.*z", a$) + regex_findpos("c d.*;", w$) + regex_findpos("(?i)abc.*;", w$)
NEXT
PRINTLN found
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
