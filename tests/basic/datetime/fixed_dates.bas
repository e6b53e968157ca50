' Day numbers: the origin, negative counts, leap years and text both ways.
PRINTLN "origin  "; datetostr$(0); " "; datetostr$(1); " "; datetostr$(-1)
PRINTLN "frac    "; datetimetostr$(45000.5); " | "; datetimetostr$(45000)
PRINTLN "negative "; datetimetostr$(-1.25); " | "; datetimetostr$(-1.75)
PRINTLN "range   "; datetostr$(-693593); " "; datetostr$(2958465)
PRINTLN "read    "; strtodate("2023-03-15"); " "; strtodate("1899-12-29"); " "; strtodatetime("1899-12-29 06:00")
PRINTLN "time    "; strtotime("18:00"); " "; strtotime("6:00 PM"); " "; strtotime("12:00 AM")
FOR y = 1896 TO 1904 STEP 4
  PRINTLN y; " leap "; isinleapyear(incyear(strtodate("1896-06-01"), y - 1896)); " days "; daysinayear(y); " feb "; daysinamonth(y, 2)
NEXT
PRINTLN "2000 "; daysinayear(2000); " 2100 "; daysinayear(2100)
d = strtodate("2024-02-28")
FOR i = 0 TO 2
  PRINTLN datetostr$(d + i); " dow "; dayofweek(d + i); " iso "; dayoftheweek(d + i); " doy "; dayoftheyear(d + i)
NEXT
v = strtodatetime("2023-03-15 13:04:05.006")
PRINTLN yearof(v); " "; monthof(v); " "; dayof(v); " "; hourof(v); " "; minuteof(v); " "; secondof(v); " "; millisecondof(v)
PRINTLN "am "; isam(v); " pm "; ispm(v); " days in month "; daysinmonth(v); " in year "; daysinyear(v)
