' The runner's arguments read the same before and after the first GUI
' built-in makes the application object (until then there is none).
c1 = paramcount()
a1$ = paramstr$(1)
e1$ = paramstr$(0)
d1$ = librarypath$()
PRINTLN c1; " "; right$(a1$, 13); " "; right$(e1$, 10); " "; right$(d1$, 1)
IF left$(e1$, len(d1$)) = d1$ THEN PRINTLN "the folder holds the runner"
f# = form#()
PRINTLN form_error()
IF paramcount() = c1 THEN PRINTLN "count kept"
IF paramstr$(1) = a1$ THEN PRINTLN "program kept"
IF paramstr$(0) = e1$ THEN PRINTLN "runner kept"
IF librarypath$() = d1$ THEN PRINTLN "folder kept"
form_free(f#)
