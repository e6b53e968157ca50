' Change functions that add to their own list, swap their functions and
' free the list.
FUNCTION Changing#(l#)
  depth = depth + 1
  IF depth < 4 THEN strings_add(l#, "more")
  RETURN l#
ENDFUNCTION
FUNCTION Changed#(l#)
  PRINTLN "count "; strings_count(l#)
  strings_onchange(l#, "Gone")
  RETURN l#
ENDFUNCTION
FUNCTION Gone#(l#)
  strings_free(l#)
  strings_add(l#, "after")
  RETURN l#
ENDFUNCTION
depth = 0
l# = strings#()
strings_onchanging(l#, "Changing")
strings_onchange(l#, "Changed")
strings_add(l#, "one")
strings_text(l#, "a" + CHR$(13) + CHR$(10) + "b")
strings_sort(l#)
PRINTLN strings_count(l#)
