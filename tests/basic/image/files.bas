' Image files: a small PNG written by the program is loaded, saved in
' several formats and loaded again; missing, undecodable and unwritable
' files give their codes
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION RoundTrip(a#, b#, ext$) LOCAL f$, ok, x#
  f$ = "copy." + ext$
  x# = image_clear#(b#)
  ok = image_save(a#, f$)
  PRINTLN ext$; " "; ok; " "; image_load(b#, f$); " "; size$(b#)
ENDFUNCTION
FUNCTION size$(i#)
  RETURN str$(image_bitmapwidth(i#)) + "x" + str$(image_bitmapheight(i#))
ENDFUNCTION

w# = tstwin#(200, 100)
a# = image#(w#, 0, 0, 60, 40)
b# = image#(w#, 60, 0, 60, 40)
' 3 x 2: red, green, blue / white, black, transparent
png$ = "iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAYAAACddGYaAAAAGElEQVR4nGP4z8DwHwwZ/gNJIGAACQABAKB5CvZ9BUhnAAAAAElFTkSuQmCC"
PRINTLN "written "; b64decodefile(png$, "small.png")
PRINTLN "load "; image_load(a#, "small.png"); " "; image_error(); " "; size$(a#); " empty "; image_isempty(a#)
' the suffix does not decide: the content does
PRINTLN "renamed "; b64decodefile(png$, "small.dat"); " "; image_load(b#, "small.dat"); " "; size$(b#)
' "\" is a separator like "/"
n = mkdir("sub")
PRINTLN "save "; image_save(a#, "sub\copy.png"); " "; image_error(); " "; file_exists("sub/copy.png")
RoundTrip(a#, b#, "bmp")
RoundTrip(a#, b#, "jpg")
RoundTrip(a#, b#, "jpeg")
RoundTrip(a#, b#, "gif")
RoundTrip(a#, b#, "tif")
RoundTrip(a#, b#, "PNG")
' a save and a reload of a BMP gives the same bytes again
x# = image_load#(b#, "copy.bmp")
x# = image_save#(b#, "again.bmp")
IF b64encodefile$("copy.bmp") = b64encodefile$("again.bmp") THEN PRINTLN "bmp round trip"
' clear fills the whole bitmap, keeping its size
x# = image_clear#(b#, "#FF00FF00")
PRINTLN "cleared "; size$(b#); " "; image_isempty(b#)

' missing file: code 6 and the name of the built-in
PRINTLN image_load(a#, "missing.png"); " "; image_error(); " "; image_errormsg$()
PRINTLN same(image_load#(a#, "missing.png"), a#); " "; image_errormsg$()
PRINTLN "kept "; size$(a#)
n = mkdir("folder.png")
PRINTLN image_load(a#, "folder.png"); " "; image_error()
' undecodable or cut-off file: code 7 with the decoder's message
PRINTLN "text "; b64decodefile(b64encode$("not a picture"), "bad.png")
PRINTLN image_load(a#, "bad.png"); " "; image_error(); " "; image_errormsg$()
PRINTLN image_strerror$(image_error()); " "; size$(a#)
x# = image_load#(b#, "small.png")
PRINTLN "cut "; b64decodefile(LEFT$(png$, 40), "cut.png"); " "; image_load(b#, "cut.png"); " "; image_error(); " "; image_errormsg$()
' saving: no encoder for the suffix, no folder, an empty bitmap
PRINTLN image_save(a#, "copy.xyz"); " "; image_error(); " "; image_errormsg$()
PRINTLN image_save(a#, "noext"); " "; image_error(); " "; image_errormsg$()
PRINTLN same(image_save#(a#, "no/such/dir/x.png"), a#); " "; image_error(); " "; image_errormsg$()
e# = image#(w#)
PRINTLN image_save(e#, "empty.png"); " "; image_error(); " "; image_errormsg$()
PRINTLN "a success clears "; image_save(a#, "copy.png"); " "; image_error(); " ["; image_errormsg$(); "]"
