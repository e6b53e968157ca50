' A backtracking search in one call: an anchored alternation that tries
' every way of splitting 24 letters before it fails over to its second
' branch, ahead of 5,000 more characters, done 20 times
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
rounds = 20 * scale
IF environ$("BENCH_SMOKE") <> "" THEN rounds = scale
s$ = string$(24, 97) + "!" + string$(5000, 120)
t = now()
total = 0
FOR i = 1 TO rounds
  total = total + regex_findlen("^(?:(?:a|aa)+c|a+!)", s$)
NEXT
PRINTLN total
PRINTLN "span-ms: " + str$(millisecondsbetween(now(), t))
