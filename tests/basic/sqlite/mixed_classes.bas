' SQLite: rows as JSON keep each value's own storage class where it differs from its column's
c# = sql_open#()
x = sql_exec(c#, "CREATE TABLE kv(k TEXT, v)")
x = sql_exec(c#, "INSERT INTO kv VALUES ('n', 1), ('name', 'Alice'), ('pi', 3.14159), ('big', 1e300)")
PRINTLN json_stringify$(sql_fetchall#(sql_query#(c#, "SELECT * FROM kv"))); " "; sql_error()
x = sql_exec(c#, "CREATE TABLE m(qty INTEGER)")
x = sql_exec(c#, "INSERT INTO m VALUES (2), ('n/a'), (2.5)")
PRINTLN json_stringify$(sql_fetchall#(sql_query#(c#, "SELECT qty FROM m"))); " "; sql_error()
' Untyped, date, real and boolean columns holding every storage class, as other tools leave them
x = sql_exec(c#, "CREATE TABLE t(id INTEGER PRIMARY KEY, v, d DATE, r REAL, f BOOLEAN)")
x = sql_exec(c#, "INSERT INTO t VALUES (1, NULL, 20240101, 1.5, 1), (2, x'414243', '2024-01-02', 'n/a', 'TRUE')")
x = sql_exec(c#, "INSERT INTO t VALUES (3, -7, 2460000.5, 2, 'maybe'), (4, 'text', NULL, NULL, 0.5)")
s# = sql_query#(c#, "SELECT * FROM t ORDER BY id")
r# = sql_fetchall#(s#)
FOR i = 0 TO json_len(r#) - 1
  PRINTLN json_stringify$(json_item#(r#, i))
NEXT i
' Column type codes stay per column
s# = sql_query#(c#, "SELECT v, d, r FROM t WHERE id = 2")
PRINTLN sql_step(s#); " "; sql_coltype(s#, 0); " "; sql_coltype(s#, 1); " "; sql_coltype(s#, 2); " "; json_stringify$(sql_row#(s#))
s# = sql_query#(c#, "SELECT v, v + 1 AS w FROM t WHERE id > 1 ORDER BY id")
PRINTLN json_stringify$(sql_fetchone#(s#)); " "; json_stringify$(sql_fetchone#(s#)); " "; json_stringify$(sql_fetchone#(s#))
