' Indentation grows with the square of the depth: a small document nested
' 100,000 deep would print as 2E10 characters, past the text cap, so the
' indented text is refused at once (an empty text) while the compact one
' is still written.
d# = json_parse#(mulstring$("[", 100000) + mulstring$("]", 100000))
PRINTLN json_type(d#)
PRINTLN len(json_stringify$(d#))
PRINTLN len(json_pretty$(d#))
PRINTLN len(json_pretty$(d#, 0))
s# = json_parse#("[[[1]]]")
PRINTLN json_pretty$(s#, 1)
