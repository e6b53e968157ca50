' a file of 100000 distinct lines in no order loaded into a sorted string
' list (strings_load), which sorts them
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
n = 100000 * scale
IF environ$("BENCH_SMOKE") <> "" THEN n = 100 * scale
path$ = temppath$() + "tovik_sorted_load_" + str$(n) + ".txt"
w# = strings#()
v = 0
FOR i = 1 TO n
  x = strings_add(w#, "k" + right$("000000" + str$(v), 7))
  ' MOD works in fractions, which are not exact
  v = v + 7919
  WHILE v >= n
    v = v - n
  WEND
NEXT
x = strings_save(w#, path$)
x = strings_free(w#)
t = now()
l# = strings#()
x = strings_sorted(l#, 1)
x = strings_load(l#, path$)
ms = millisecondsbetween(now(), t)
x = kill(path$)
c = strings_count(l#)
PRINTLN c; " "; strings_strings$(l#, 0); " "; strings_strings$(l#, c / 2); " "; strings_strings$(l#, c - 1)
PRINTLN "span-ms: " + str$(ms)
