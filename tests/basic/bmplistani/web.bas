' Sprite sheets from http addresses: the scheme in any case; an address
' that fails (a blank in front, an answer that is no picture) is tried as
' a file, then reported like a missing file with the text as given
FUNCTION err$()
  RETURN str$(bmplistani_error()) + " [" + replacestr$(bmplistani_errormsg$(), mid$(base$, 7), "<host>") + "]"
ENDFUNCTION
base$ = "@HTTP_BASE@"
w# = form#("sprites", 300, 200)
img# = image#(w#, 10, 10, 40, 40)
a# = bmplistani#(img#)
x# = bmplistani_loadspritesheet#(a#, "HTTP" + mid$(base$, 4) + "/sheet.png")
PRINTLN err$()
x# = bmplistani_animationcount#(a#, 10)
x# = bmplistani_animationrowcount#(a#, 2)
x# = bmplistani_duration#(a#, 0)
PRINTLN "start "; bmplistani_start(a#); " "; image_bitmapwidth(img#); "x"; image_bitmapheight(img#)
x# = bmplistani_loadspritesheet#(a#, " " + base$ + "/sheet.png")
PRINTLN err$()
x# = bmplistani_loadspritesheet#(a#, base$ + "/gone.png")
PRINTLN err$()
' the sheet loaded first stays
x# = bmplistani_animationcount#(a#, 1)
x# = bmplistani_animationrowcount#(a#, 1)
PRINTLN "start "; bmplistani_start(a#); " "; image_bitmapwidth(img#); "x"; image_bitmapheight(img#); " "; err$()
