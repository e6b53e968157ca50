' Base64 known vectors, line breaks, lenient decoding, URL-safe form, validity, files
PRINTLN b64encode$("f"); "|"; b64encode$("fo"); "|"; b64encode$("foo"); "|"; b64encode$("foob"); "|"; b64encode$("fooba"); "|"; b64encode$("foobar"); "|"; b64encode$(""); "|"
PRINTLN b64decode$("Zm9vYmFy"); " "; b64decode$("Zm 9v!Ym*Fy"); " "; b64decode$("Zg="); " "; b64encode$("h" + chr$(233) + "llo")
t$ = ""
FOR i = 1 TO 58: t$ = t$ + "x": NEXT
e$ = b64encode$(t$)
PRINTLN e$
IF b64decode$(e$) = t$ THEN PRINTLN "decoded with line breaks"
PRINTLN b64urlencode$("subjects?>>>a"); " "; b64urldecode$("c3ViamVjdHM_Pj4-YQ")
PRINTLN b64valid(""); b64valid("Zm9v"); b64valid("Zm9"); b64valid("Z=g="); b64valid("QQ=Q"); b64valid("Zm_v"); b64valid("Zm9v\r\n")
PRINTLN b64decodefile("aGVsbG8=", "h.txt"); " "; b64encodefile$("h.txt"); " "; b64error()
PRINTLN "["; b64encodefile$("missing.txt"); "] "; b64error(); " "; b64decodefile("Zg==", ""); " "; b64error()
