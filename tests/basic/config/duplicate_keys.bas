' A key held more than once in a section (a hand-edited or appended file):
' reading and setting act on its first line, deleting removes every line
' the look-up takes for it, in that section only.
nl$ = chr$(10)
ini$ = "[Dup]" + nl$ + "k=first" + nl$ + "other=1" + nl$ + "k=second" + nl$ + "K=third" + nl$
ini$ = ini$ + "[Next]" + nl$ + "k=kept" + nl$ + "[General]" + nl$ + "g=1" + nl$ + "G=2" + nl$ + "h=3" + nl$
x = file_writealltext("dup.ini", ini$)
c# = cfg_open#("./dup.ini")
PRINTLN cfg_keycount(c#, "Dup"); " "; cfg_get$(c#, "Dup", "k", "?")
x# = cfg_set#(c#, "dup", "K", "changed")
PRINTLN cfg_keycount(c#, "Dup"); " "; cfg_get$(c#, "Dup", "k", "?")
x# = cfg_delete#(c#, "DUP", "k")
PRINTLN cfg_exists(c#, "Dup", "k"); " "; cfg_keycount(c#, "Dup"); " "; cfg_get$(c#, "Dup", "k", "gone"); " "; cfg_get$(c#, "Dup", "other", "?")
PRINTLN cfg_get$(c#, "Next", "k", "?")
x# = cfg_deletekey#(c#, "G")
PRINTLN cfg_haskey(c#, "g"); " "; cfg_keycount(c#, "General")
' Deleting again changes nothing but still counts as a change.
x = cfg_save(c#)
x# = cfg_delete#(c#, "Dup", "k")
PRINTLN cfg_modified(c#)
PRINT file_readalltext$("dup.ini")
