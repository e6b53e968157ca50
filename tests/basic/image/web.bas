' Image controls load web pictures over http: the body is decoded whatever
' the status; anything that does not give a picture is code 7 with the URL
w# = tstwin#(200, 100)
a# = image#(w#, 0, 0, 60, 40)
base$ = "@HTTP_BASE@"
PRINTLN image_load(a#, base$ + "/pic.png"); " "; image_error(); " "; image_bitmapwidth(a#); "x"; image_bitmapheight(a#)
x# = image_clear#(a#)
x# = image_load#(a#, base$ + "/pic")
PRINTLN image_error(); " "; image_bitmapwidth(a#)
' a 404 answer with a text body, a page, nothing listening
n = image_load(a#, base$ + "/gone.png")
PRINTLN n; " "; image_error(); " "; replacestr$(image_errormsg$(), base$, "<base>")
n = image_load(a#, base$ + "/page")
PRINTLN n; " "; image_error(); " "; replacestr$(image_errormsg$(), base$, "<base>")
PRINTLN image_load(a#, "http://127.0.0.1:1/none.png"); " "; image_error(); " "; image_errormsg$()
' the status alone decides nothing: a picture in an error answer loads
b# = image#(w#)
PRINTLN image_load(b#, base$ + "/error-with-picture"); " "; image_bitmapwidth(b#)
' blanks and capitals around the scheme still mean the web; the text goes on as written
x# = image_clear#(a#)
n = image_load(a#, " " + chr$(9) + "HTTP" + mid$(base$, 4) + "/pic.png ")
PRINTLN n; " "; image_error(); " "; replacestr$(image_errormsg$(), mid$(base$, 4), "<base>")
' other schemes are files
PRINTLN image_load(a#, "ftp://127.0.0.1/x.png"); " "; image_error(); " "; image_errormsg$()
PRINTLN image_load(a#, "file:///nowhere.png"); " "; image_error()
