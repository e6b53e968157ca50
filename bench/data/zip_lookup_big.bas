' an archive of 40000 entries opened and every entry found by name
' (zipfilesize); zip_lookup_small and zip_lookup_big differ 4x in entries
n = 40000
IF environ$("BENCH_SMOKE") <> "" THEN n = 40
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
