' String-list change events call BASIC back; an event that changes its own list stops nesting
FUNCTION changing#(l#)
  PRINTLN "changing at "; strings_count(l#)
  RETURN l#
ENDFUNCTION
FUNCTION changed#(l#)
  PRINTLN "changed to "; strings_count(l#)
  RETURN l#
ENDFUNCTION
FUNCTION grow#(l#)
  strings_add(l#, "more")
  RETURN l#
ENDFUNCTION
l# = strings#()
strings_onchanging(l#, " Changing ")
strings_onchange(l#, "changed")
PRINTLN strings_onchanging$(l#); " "; strings_onchange$(l#)
strings_add(l#, "a")
strings_beginupdate(l#)
strings_add(l#, "b")
strings_add(l#, "c")
strings_endupdate(l#)
strings_clear(l#)
strings_clear(l#)
strings_onchanging(l#, "")
strings_onchange(l#, "grow")
strings_add(l#, "start")
PRINTLN strings_count(l#)
