' A word outside quotes, the idiom with verbs: a quoted stretch is skipped
' whole ("..."(*SKIP)(*FAIL)), over 16,000 characters of words whose one
' "word" comes at the end, 1,000 times; and a count of digit runs not
' followed by x (\d+(*PRUNE)x fails at each), 1,000 times
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
calls = 1000 * scale
IF environ$("BENCH_SMOKE") <> "" THEN calls = 10 * scale
q$ = chr$(34)
p$ = q$ + "[^" + q$ + "]*" + q$ + "(*SKIP)(*FAIL)|\\bword\\b"
t$ = left$(mulstring$("some " + q$ + "quoted word" + q$ + " of text ", 600), 15995) + " word"
d$ = left$(mulstring$("item 12 of 345 ", 1100), 16000)
t = now()
r = 0
FOR i = 1 TO calls
  r = r + regex_findpos(p$, t$)
NEXT
FOR i = 1 TO calls
  r = r + regex_count("\\d+(*PRUNE)x", d$)
NEXT
PRINTLN r
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
