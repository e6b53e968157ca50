' A log read line by line: a line of every length from 1 to 300
' characters, each searched for four patterns as a program that sorts a
' package log does, 100 times over
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
rounds = 100 * scale
IF environ$("BENCH_SMOKE") <> "" THEN rounds = scale
l# = strings#()
FOR k = 1 TO 300
  x = strings_add(l#, left$(mulstring$("2026-12-18 status installed libfoo:amd64 1.2-3 ", 7), k))
NEXT
t = now()
r = 0
FOR j = 1 TO rounds
  FOR i = 0 TO 299
    s$ = strings_strings$(l#, i)
    r = r + regex_match("[A-Z][a-z]+", s$) + regex_match("\\s+$", s$) + regex_match("status installed (\\S+)", s$) + regex_match("half-\\w+|unpacked", s$)
  NEXT
NEXT
PRINTLN r
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
