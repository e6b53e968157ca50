' Malformed text parses to nil; wrong kinds give neutral results
PRINTLN json_isnull(json_parse#("[1,2")); json_isnull(json_parse#("")); json_isnull(json_parse#("{\"a\" 1}")); json_isnull(json_parse#("[1,]"))
PRINTLN json_type(json_parse#("[1] x")); " "; json_typename$(json_parse#("nul")); " ["; json_stringify$(json_parse#("tru")); "]"
arr# = [1, 2]
PRINTLN json_getn(arr#, "a", 7); " "; json_gets$(arr#, "a", "dflt"); " "; json_count(arr#)
PRINTLN json_itemn(arr#, 5, -1); " "; json_items$(arr#, -1, "none"); " "; json_paths$(arr#, "[x]", "bad index")
x# = json_set#(arr#, "k", arr#)
PRINTLN json_stringify$(x#)
