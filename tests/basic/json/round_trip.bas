' Parse and print: number text, duplicate names and member order survive
d# = json_parse#("{\"b\":1.50,\"a\":3,\"a\":[true,null],\"big\":12345678901234567890}")
PRINTLN json_stringify$(d#)
PRINTLN json_getn(d#, "a"); " "; json_count(d#); " "; json_gets$(d#, "big")
PRINTLN json_stringify$(json_keys#(d#))
PRINTLN json_pretty$(json_parse#("{\"a\":1,\"b\":[1,2],\"c\":{},\"d\":[]}"))
PRINTLN json_pretty$(json_parse#("[1,[2]]"), 0)
' Copies and numbers made from BASIC numbers use the float form
PRINTLN json_stringify$(json_clone#(d#))
PRINTLN json_stringify$(json_number#(1 / 3)); " "; json_stringify$(json_number#(1E20)); " "; json_stringify$(json_number#(-42))
' Control characters are escaped, so the text parses back
s# = json_string#("tab\tquote\" one" + chr$(1))
PRINTLN json_stringify$(s#)
b# = json_parse#(json_stringify$(s#))
IF json_value$(b#) = json_value$(s#) THEN PRINTLN "same text"
