' Patterns and round trips through text.
v = strtodatetime("2023-03-15 13:04:05.006")
PRINTLN formatdatetime$("yyyy-mm-dd hh:nn:ss.zzz", v)
PRINTLN formatdatetime$("d/m/yy h:n:s.z", v)
PRINTLN formatdatetime$("hh:mm", v); " "; formatdatetime$("h:mm am/pm", v); " "; formatdatetime$("hh a/p", v)
PRINTLN formatdatetime$("'hh' \"mm\" hh", v)
PRINTLN formatdatetime$("c", v); " | "; formatdatetime$("c", 45000); " | "; formatdatetime$("ddddd t tt", v)
n = 0
FOR d = -693593 TO 2958465 STEP 1234.5
  IF strtodate(datetostr$(d)) <> fix(d) THEN n = n + 1
NEXT
PRINTLN "date round trip failures: "; n
n = 0
FOR t = 0 TO 1 STEP 0.0123
  v = 45000 + t
  IF millisecondsbetween(v, strtodatetime(datetimetostr$(v))) <> 0 THEN n = n + 1
NEXT
PRINTLN "date-time round trip failures: "; n
