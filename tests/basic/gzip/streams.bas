' zlib streams carried as Base64 text: levels, round trips, sizes, errors and files
z$ = gzip$("hello")
PRINTLN z$; " "; gunzip$(z$); " "; gziperror()
PRINTLN gzipex$("hello", 1); " "; gzipex$("hello", 2.9); " "; gzipex$("hello", 9)
PRINTLN "["; gzipex$("hello", 10); "] "; gziperror(); " ["; gzip$(""); "] "; gziperror()
' A real gzip file is not a zlib stream
PRINTLN "["; gunzip$("H4sIAAAAAAAAA8tIzcnJBwCGphA2BQAAAA=="); "] "; gziperror()
t$ = ""
FOR i = 1 TO 200: t$ = t$ + "abc ": NEXT
c$ = gzip$(t$)
PRINTLN gzipsize(t$); " "; gzipcsize(c$); " "; gzipsize(chr$(233))
IF gunzip$(c$) = t$ THEN PRINTLN "round trip"
PRINTLN gzipratio("", ""); " "; gzipratio("", c$); " "; gziperror(); " "; gzipratio("abcdef", "Zm9v")
x = b64decodefile(b64encode$(t$), "plain.txt")
PRINTLN gzipfile("plain.txt", "packed.z"); gunzipfile("packed.z", "back.txt")
IF b64encodefile$("back.txt") = b64encode$(t$) THEN PRINTLN "file round trip"
PRINTLN gzipfile("missing.txt", "x.z"); " "; gziperror(); " "; gunzipfile("plain.txt", "y.txt"); " "; gziperror(); " "; gzipfileex("plain.txt", "x.z", 0); " "; gziperror()
