' Searches over texts just past and well past the size a search may take
' in one blind call: 11,000 and 20,000 characters of words with a phone
' number, an address, a quoted word and a digit run in the middle, 2,000
' times each of a digit run, a phone number, an address, a quoted word, a
' count of digit runs and a replace of them, and the same digit-run search
' over the words alone
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
calls = 2000 * scale
IF environ$("BENCH_SMOKE") <> "" THEN calls = 2 * scale
q$ = chr$(34)
t = now()
r = 0
FOR n = 11000 TO 20000 STEP 9000
  w$ = left$(mulstring$("some words on a line ", n / 20), n / 2)
  a$ = w$ + " 555-1234 http://x.org/a " + q$ + "q" + q$ + " 4711 " + w$
  FOR i = 1 TO calls
    r = r + regex_match("[0-9]+", a$) + regex_match("\\d{3}-\\d{4}", a$) + regex_match("https?://\\S+", a$)
    r = r + regex_match(q$ + "[^" + q$ + "]*" + q$, a$) + regex_count("[0-9]+", a$)
    r = r + len(regex_replace$("[0-9]+", a$, "#")) + regex_match("[0-9]+", w$ + w$)
  NEXT
NEXT
PRINTLN r
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
