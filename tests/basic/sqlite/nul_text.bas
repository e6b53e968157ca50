' SQL text holding U+0000, where SQLite stops reading, is refused by every
' built-in that compiles SQL, with the family's code; nothing runs in part
c# = sql_open#()
PRINTLN sql_exec(c#, "CREATE TABLE t(a INTEGER, b TEXT)"); sql_insertjson(c#, "t", {"a": 1, "b": "x"})
z$ = chr$(0)
PRINTLN sql_exec(c#, "SELECT 1;" + z$ + "x"); " "; sql_error(); " "; sql_errormsg$()
PRINTLN sql_exec(c#, "UPDATE t SET a = 2;" + z$); " "; sql_error()
PRINTLN sql_exec(c#, "UPDATE t SET a = :v;" + z$, {"v": 3}); " "; sql_error()
PRINTLN sql_insertjson(c#, "t" + z$, {"a": 4}); " "; sql_error()
PRINTLN sql_updatejson(c#, "t", {"a": 5}, "a = 1" + z$ + " OR 1 = 1"); " "; sql_error()
q# = sql_query#(c#, "SELECT * FROM t;" + z$)
PRINTLN isassigned(q#); " "; sql_error(); " "; sql_errormsg$()
q# = sql_query#(c#, "SELECT * FROM t WHERE a = :a" + z$, {"a": 1})
PRINTLN isassigned(q#); " "; sql_error()
p# = sql_prepare#(c#, z$ + "SELECT 1")
PRINTLN isassigned(p#); " "; sql_error()
' The table is as the first insert left it
PRINTLN json_stringify$(sql_fetchall#(sql_query#(c#, "SELECT * FROM t"))); " "; sql_error()
