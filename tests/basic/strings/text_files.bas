' Text files in several encodings
t$ = "caf" + chr$(233) + chr$(10) + "line 2"
x$ = savetext$("utf8.txt", "utf-8", t$)
PRINTLN strerror(); " "; len(opentext$("utf8.txt", "utf-8"))
x$ = savetext$("ansi.txt", "ansi", t$)
PRINTLN line$(opentext$("ansi.txt", "ansi"), 0)
x$ = savetext$("u16.txt", "Big Endian Unicode", t$)
PRINTLN line$(opentext$("u16.txt", "utf-16be"), 1)
x$ = opentext$("missing.txt", "utf-8")
PRINTLN "["; x$; "] "; strerror()
