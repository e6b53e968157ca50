' replacestr$ of a text of 10Mi units with a match every 10 units,
' each match replaced by a longer text
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
doublings = 20
IF environ$("BENCH_SMOKE") <> "" THEN doublings = 10
IF scale = 4 THEN doublings = doublings + 2
s$ = "abcdefghi "
FOR i = 1 TO doublings
  s$ = s$ + s$
NEXT
t = now()
r$ = replacestr$(s$, "e", "XY")
PRINTLN len(r$); " "; mid$(r$, 0, 12)
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
