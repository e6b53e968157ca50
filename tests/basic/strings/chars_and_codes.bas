' Characters, codes and the string error code
PRINTLN chr$(72); chr$(105); "|"; asc("A"); "|"; len("hello")
x$ = chr$(70000)
PRINTLN "["; x$; "] "; strerror()
s$ = "abc"
PRINTLN chr$(s$, 1); "|"; chr$(s$, 5); "|"; strerror()
PRINTLN chr$(s$, 1, "X"); "|"; chr$("", 0, "X"); "|"; strerror()
PRINTLN asc(""); " "; strerror()
PRINTLN hex$(255); " "; hex$(-255); " "; hex$(255, 4); " "; oct$(8); " "; bin$(5)
PRINTLN reverse$("stressed")
