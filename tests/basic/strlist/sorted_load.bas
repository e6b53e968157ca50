' A file of many lines, equal ones and ones equal but for case near and far
' apart, loaded into sorted lists: the same lists as adding the lines one
' by one gives, under "ignore" and "accept", with and without case
FUNCTION check(src#, mode$, cs) LOCAL a#, b#, i, x
  a# = strings#()
  b# = strings#()
  x = strings_casesensitive(a#, cs)
  x = strings_casesensitive(b#, cs)
  x = strings_duplicates(a#, mode$)
  x = strings_duplicates(b#, mode$)
  x = strings_sorted(a#, 1)
  x = strings_sorted(b#, 1)
  FOR i = 0 TO strings_count(src#) - 1
    x = strings_add(a#, strings_strings$(src#, i))
  NEXT
  x = strings_load(b#, "lines.txt")
  PRINTLN mode$; " "; cs; ": "; strings_count(b#); " "; strings_equals(a#, b#); " "; strings_capacity(b#) - strings_capacity(a#); " "; strings_strings$(b#, 0); " "; strings_strings$(b#, 1); " "; strings_strings$(b#, 2)
ENDFUNCTION
src# = strings#()
v = 0
upper = 0
run = 0
FOR i = 0 TO 9999
  IF upper = 1 THEN
    x = strings_add(src#, "K" + str$(v))
  ELSE
    x = strings_add(src#, "k" + str$(v))
  END IF
  v = v + 7919
  WHILE v >= 3000
    v = v - 3000
  WEND
  run = run + 1
  IF run = 7 THEN
    run = 0
    upper = 1 - upper
  END IF
NEXT
x = strings_save(src#, "lines.txt")
check(src#, "ignore", 0)
check(src#, "ignore", 1)
check(src#, "accept", 0)
check(src#, "accept", 1)
