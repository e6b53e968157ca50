' Dictionaries of numbers, texts and handles; keys in insertion order
d# = dict#()
d# = dict_set#(d#, "b", 2)
x# = dict_set#(d#, "a", 1.5)
x# = dict_set#(d#, "A", 3)
PRINTLN dict_count(d#); " "; dict_get(d#, "a"); " "; dict_getdef(d#, "zz", -1); " "; dict_count(d#)
FOR i = 0 TO dict_count(d#) - 1
  PRINTLN i; ":"; dict_key$(d#, i)
NEXT
PRINTLN dict_remove(d#, "b"); dict_remove(d#, "b"); " "; dict_key$(d#, 0); " "; dict_key$(d#, 1.9)
s# = sdict#()
x# = sdict_set#(s#, "name", "Tovik")
x# = sdict_set#(s#, "", "empty key")
PRINTLN sdict_get$(s#, "name"); " "; sdict_getdef$(s#, "x", "none"); " "; dict_typename$(s#); " "; sdict_get$(s#, "")
p# = pdict#()
x# = pdict_set#(p#, "dict", d#)
PRINTLN dict_count(pdict_get#(p#, "dict")); " "; dict_type(p#); " "; dict_exists(p#, "dict"); dict_haskey(p#, "x")
x# = dict_clear#(d#)
PRINTLN dict_count(d#); " "; dict_count(pdict_get#(p#, "dict"))
