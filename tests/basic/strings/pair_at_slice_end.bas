' Long texts are encoded in slices of 2^20 characters. A lone high surrogate
' then a pair, at each place around a slice's end: each writer, read back,
' gives what it gives for the same text without the long run of "a" in
' front (after which the codes it reads back are shown).
FUNCTION run$(n)
  RETURN string$(1000000, 97) + string$(n - 1000000, 97)
ENDFUNCTION
FUNCTION back$(w, enc$, t$) LOCAL x, x$
  IF w = 1 THEN
    x = file_writealltext("w.txt", t$, enc$)
    RETURN file_readalltext$("w.txt", enc$)
  ENDIF
  IF w = 2 THEN
    x = file_delete("w.txt")
    x = file_appendalltext("w.txt", t$, enc$)
    RETURN file_readalltext$("w.txt", enc$)
  ENDIF
  IF w = 3 THEN
    x$ = savetext$("w.txt", enc$, t$)
    RETURN opentext$("w.txt", enc$)
  ENDIF
  IF w = 4 THEN RETURN b64decode$(b64encode$(t$))
  IF w = 5 THEN RETURN b64urldecode$(b64urlencode$(t$))
  IF w = 6 THEN RETURN gunzip$(gzip$(t$))
  RETURN gunzip$(gzipex$(t$, 1))
ENDFUNCTION
writers$ = "file_writealltext,file_appendalltext,savetext$,b64encode$,b64urlencode$,gzip$,gzipex$"
encodings$ = "utf-8,utf-16,big endian unicode,ansi,ascii,utf-7"
tail$ = chr$(55357) + chr$(55357) + chr$(56832) + "z"
FOR w = 1 TO 7
  last = 6
  IF w > 3 THEN last = 1
  FOR e = 1 TO last
    enc$ = word$(encodings$, e, ",")
    short$ = back$(w, enc$, "a" + tail$)
    whole = 0
    ' the lone high surrogate at index p
    FOR p = 1048573 TO 1048577
      a$ = run$(p)
      IF back$(w, enc$, a$ + tail$) = left$(a$, p - 1) + short$ THEN whole = whole + 1
    NEXT
    codes$ = ""
    FOR i = 1 TO len(short$) - 1
      codes$ = codes$ + " " + str$(asc(chr$(short$, i)))
    NEXT
    PRINTLN word$(writers$, w, ","); " "; enc$; ": "; whole; " of 5 as whole, read back as"; codes$
  NEXT
NEXT
