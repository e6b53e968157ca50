' Lines and words
t$ = "one" + chr$(13) + chr$(10) + "two" + chr$(10) + "three"
PRINTLN count(t$); " "; count(""); " "; line$(t$, 1); " ["; line$(t$, 5); "]"
u$ = line$(t$, 1, "TWO")
PRINTLN count(u$); " "; line$(u$, 1); " "; len(u$)
x$ = line$(t$, -1)
PRINTLN strerror()
PRINTLN word$("a;b;c", 2, ";"); " ["; word$("a,,b", 2, ","); "] "; wordcount("a,,b", ",")
x$ = word$("a;b;c", 4, ";")
PRINTLN strerror()
