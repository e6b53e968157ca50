' Radio groups: the buttons of one window whose group names are equal
' without regard to case; the empty name is a group too. Checking one
' unchecks the others (their change events first, then its own);
' unchecking checks no other one
FUNCTION Changed(r#)
  PRINTLN "  change "; radiobutton_text$(r#); " -> "; radiobutton_ischecked(r#)
ENDFUNCTION
FUNCTION states$(a#, b#, c#)
  RETURN str$(radiobutton_ischecked(a#)) + str$(radiobutton_ischecked(b#)) + str$(radiobutton_ischecked(c#))
ENDFUNCTION
FUNCTION hook(r#)
  x# = radiobutton_onchange#(r#, "Changed")
ENDFUNCTION
FUNCTION check(r#, v)
  PRINTLN "check "; radiobutton_text$(r#); " "; v
  x# = radiobutton_ischecked#(r#, v)
ENDFUNCTION

w# = form#("radio buttons", 400, 300)
' no group names: one group
a# = radiobutton#(w#, "a")
b# = radiobutton#(w#, "b", 0, 30, 120, 22)
c# = radiobutton#(w#, "c", 0, 60, 120, 22)
PRINTLN "[" + radiobutton_groupname$(a#) + "] " + states$(a#, b#, c#)
hook(a#)
hook(b#)
hook(c#)
check(a#, 1)
check(b#, 1)
check(c#, 0.5)
PRINTLN states$(a#, b#, c#)
check(c#, 1)
PRINTLN "(already checked: no event)"
check(c#, 0)
PRINTLN states$(a#, b#, c#); " (unchecking checks no other)"
check(c#, 0)
PRINTLN "(already unchecked: no event)"

' group names compare without regard to case
x# = radiobutton_groupname#(a#, "Sizes")
x# = radiobutton_groupname#(b#, "SIZES")
x# = radiobutton_groupname#(c#, "Colors")
PRINTLN radiobutton_groupname$(a#); " "; radiobutton_groupname$(b#); " "; radiobutton_groupname$(c#)
check(a#, 1)
check(c#, 1)
check(b#, 1)
PRINTLN states$(a#, b#, c#)

' a new group name keeps the checks until the next check in the group
x# = radiobutton_groupname#(c#, "sizes")
PRINTLN states$(a#, b#, c#); " (b and c both checked)"
d# = radiobutton#(w#, "d", 0, 90, 120, 22)
hook(d#)
x# = radiobutton_groupname#(d#, "SiZeS")
check(d#, 1)
PRINTLN states$(a#, b#, c#); radiobutton_ischecked(d#)

' nested containers: the window decides, not the direct parent
p# = panel#(w#)
q# = panel#(p#)
e# = radiobutton#(q#, "e")
hook(e#)
x# = radiobutton_groupname#(e#, "Sizes")
check(e#, 1)
PRINTLN "d "; radiobutton_ischecked(d#); " e "; radiobutton_ischecked(e#)

' another window: the same name is another group
w2# = form#("other", 200, 100)
f# = radiobutton#(w2#, "f")
hook(f#)
x# = radiobutton_groupname#(f#, "Sizes")
check(f#, 1)
PRINTLN "e "; radiobutton_ischecked(e#); " f "; radiobutton_ischecked(f#)
' moved into the first window, it joins the groups there
x# = radiobutton_parent#(f#, w#)
check(f#, 0)
check(f#, 1)
PRINTLN "e "; radiobutton_ischecked(e#); " f "; radiobutton_ischecked(f#)
' and moved back, it leaves them
x# = radiobutton_parent#(f#, w2#)
check(e#, 1)
PRINTLN "e "; radiobutton_ischecked(e#); " f "; radiobutton_ischecked(f#)

' freeing a checked button leaves its group unchecked
PRINTLN "free "; radiobutton_free(e#); " d "; radiobutton_ischecked(d#); " a "; radiobutton_ischecked(a#)

' a loser's change function frees the winner and a later loser: the rest
' of the row skips them
FUNCTION Havoc(r#)
  PRINTLN "  change "; radiobutton_text$(r#); " -> "; radiobutton_ischecked(r#); ", frees h and k: "; radiobutton_free(h#); radiobutton_free(k#)
ENDFUNCTION
w3# = form#("havoc", 200, 100)
g# = radiobutton#(w3#, "g")
h# = radiobutton#(w3#, "h")
k# = radiobutton#(w3#, "k")
hook(h#)
hook(k#)
' two checked buttons in one group: checked apart, then renamed together
x# = radiobutton_groupname#(h#, "x")
x# = radiobutton_ischecked#(g#, 1)
x# = radiobutton_ischecked#(h#, 1)
x# = radiobutton_groupname#(h#, "")
PRINTLN "g "; radiobutton_ischecked(g#); " h "; radiobutton_ischecked(h#); " k "; radiobutton_ischecked(k#)
x# = radiobutton_onchange#(g#, "Havoc")
r# = radiobutton_ischecked#(k#, 1)
PRINTLN "after: "; radiobutton_ischecked(g#); " "; same(r#, k#); " "; radiobutton_ischecked(k#); " "; radiobutton_errormsg$()
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
