' ISO weeks: week 1 holds the year's first Thursday.
FOR y = 2019 TO 2027
  j = incyear(strtodate("2019-01-01"), y - 2019)
  e = incyear(strtodate("2019-12-31"), y - 2019)
  PRINTLN y; ": weeks "; weeksinayear(y); " jan1 wk "; weekof(j); " dec31 wk "; weekoftheyear(e); " dow "; dayoftheweek(j)
NEXT
PRINTLN "2021-03-31 week of month "; weekofthemonth(strtodate("2021-03-31"))
PRINTLN "2021-01-01 week of month "; weekofthemonth(strtodate("2021-01-01"))
PRINTLN "2021-05-10 week of month "; weekofthemonth(strtodate("2021-05-10"))
