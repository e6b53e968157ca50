' an archive of 10000 entries opened and every entry found by name
' (zipfilesize)
scale = 1
IF environ$("BENCH_SCALE") <> "" THEN scale = val(environ$("BENCH_SCALE"))
n = 10000 * scale
IF environ$("BENCH_SMOKE") <> "" THEN n = 10 * scale
path$ = temppath$() + "tovik_zip_lookup_" + str$(n) + ".zip"
w# = zipcreate#(path$)
FOR i = 1 TO n
  x = zipaddstr(w#, str$(i), "dir/entry-" + str$(i) + ".txt")
NEXT
x = zipclose(w#)
t = now()
r# = zipopen#(path$)
total = 0
FOR i = 1 TO n
  total = total + zipfilesize(r#, "dir/entry-" + str$(i) + ".txt")
NEXT
x = zipclose(r#)
ms = millisecondsbetween(now(), t)
x = kill(path$)
PRINTLN n; " "; total
PRINTLN "span-ms: " + str$(ms)
