' A failure of the platform in a built-in that does not catch it ends the
' run: a combo box cannot move into a control that it holds itself
f# = form#()
c# = combobox#(f#)
l# = label#(c#, "inside")
PRINTLN "before"
x# = combobox_parent#(c#, l#)
PRINTLN "not reached"
