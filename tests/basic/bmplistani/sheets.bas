' Bitmap-list animations: sprite sheets from files and image controls, the
' start that needs a sheet, the frame a run at once leaves in the image,
' and the unit's error rules (reset only by success)
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION err$()
  RETURN str$(bmplistani_error()) + " [" + bmplistani_errormsg$() + "]"
ENDFUNCTION
FUNCTION size$(i#)
  RETURN str$(image_bitmapwidth(i#)) + "x" + str$(image_bitmapheight(i#))
ENDFUNCTION
FUNCTION Shown(a#)
  PRINTLN "  process "; size$(img#); " t "; bmplistani_normalizedtime(a#)
ENDFUNCTION

nil# = pointer#(0)
w# = form#("sprites", 300, 200)
img# = image#(w#, 10, 10, 40, 40)
a# = bmplistani#(img#, "Walk")
PRINTLN "defaults ["; bmplistani_propertyname$(a#); "] "; bmplistani_animationcount(a#); " "; bmplistani_animationrowcount(a#); " "; str$(bmplistani_duration(a#), 17); " "; bmplistani_enabled(a#); bmplistani_running(a#); " "; bmplistani_name$(a#); " "; err$()

' no sheet yet: start refuses
PRINTLN "start "; bmplistani_start(a#); " "; err$()
PRINTLN "readers keep it "; bmplistani_error(); " "; bmplistani_strerror$(3); " "; err$()

' files: missing, not a picture, a picture
PRINTLN same(bmplistani_loadspritesheet#(a#, "missing.png"), nil#); " "; err$(); " "; bmplistani_strerror$(5)
n = b64decodefile(b64encode$("no picture here"), "bad.png")
PRINTLN same(bmplistani_loadspritesheet#(a#, "bad.png"), nil#); " "; bmplistani_error(); " "; left$(bmplistani_errormsg$(), 28); " "; bmplistani_strerror$(6)
' a web address that cannot be fetched is then tried as a file, and reported as given
PRINTLN same(bmplistani_loadspritesheet#(a#, " HTTP://127.0.0.1:1/sheet.png"), nil#); " "; err$()
' a failing call keeps its code through another failing one of its own
PRINTLN bmplistani_start(a#); " "; err$()
' 50 x 20: ten frames of 10 x 10 in two rows
png$ = "iVBORw0KGgoAAAANSUhEUgAAADIAAAAUCAYAAADPym6aAAAAWUlEQVR42u3PIQGAUBDA0KuBIQSGEBhCnCEEhhAYQmAIgSEEhhrHj7AAE/N7EZVF6j7W8LCmi5UHK4QIESJEiBAh7XHdskj7wjpn1j2y3p4lRIgQIUKECGn9NSpPWGsnvQYAAAAASUVORK5CYII="
n = b64decodefile(png$, "sheet.png")
PRINTLN same(bmplistani_loadspritesheet#(a#, "sheet.png"), a#); " "; err$()

' counts: truncated, low 32 bits; rows at least 1
x# = bmplistani_animationcount#(a#, 12.7)
PRINT bmplistani_animationcount(a#)
x# = bmplistani_animationcount#(a#, 4294967296 + 5)
PRINT " "; bmplistani_animationcount(a#)
x# = bmplistani_animationrowcount#(a#, 0)
PRINT " "; bmplistani_animationrowcount(a#)
x# = bmplistani_animationrowcount#(a#, -3)
PRINT " "; bmplistani_animationrowcount(a#)
x# = bmplistani_animationrowcount#(a#, 2.9)
PRINTLN " "; bmplistani_animationrowcount(a#)

' a run at once shows the last frame: the image holds one 10 x 10 frame
x# = bmplistani_animationcount#(a#, 10)
x# = bmplistani_duration#(a#, 0)
x# = bmplistani_onprocess#(a#, "Shown")
PRINTLN "start "; bmplistani_start(a#); " "; err$()
x# = bmplistani_onprocess#(a#, "")

' the sheet from an image control is a copy taken once
src# = image#(w#, 100, 10, 40, 40)
n = image_load(src#, "sheet.png")
PRINTLN same(bmplistani_animationbitmap#(a#, nil#), nil#); " "; err$()
PRINTLN same(bmplistani_animationbitmap#(a#, w#), nil#); " "; err$()
PRINTLN same(bmplistani_animationbitmap#(a#, src#), a#); " "; err$()
x# = image_clear#(src#)
x# = bmplistani_animationcount#(a#, 1)
x# = bmplistani_animationrowcount#(a#, 1)
x = bmplistani_start(a#)
PRINTLN "one frame "; size$(img#)
' the sheet as a bitmap of its own, the same every time
s# = bmplistani_animationbitmap#(a#)
PRINTLN classname$(s#); " "; same(s#, bmplistani_animationbitmap#(a#)); " "; err$()
' an empty image control gives an empty sheet
e# = image#(w#)
x# = bmplistani_animationbitmap#(a#, e#)
PRINTLN "start "; bmplistani_start(a#); " "; bmplistani_error()

' the rules of the unit: truncated Booleans, unknown names give the first value
x# = bmplistani_loop#(a#, 0.5)
PRINT bmplistani_loop(a#)
x# = bmplistani_loop#(a#, -1.5)
PRINT bmplistani_loop(a#)
x# = bmplistani_enabled#(a#, 0.9)
PRINTLN bmplistani_enabled(a#)
x# = bmplistani_animationtype#(a#, "INOUT")
PRINT bmplistani_animationtype$(a#)
x# = bmplistani_animationtype#(a#, "atInOut")
PRINT " "; bmplistani_animationtype$(a#)
x# = bmplistani_interpolation#(a#, "bounce")
PRINT " "; bmplistani_interpolation$(a#)
x# = bmplistani_interpolation#(a#, "Bouncy")
PRINTLN " "; bmplistani_interpolation$(a#); " "; err$()
x# = bmplistani_duration#(a#, 0.3)
PRINTLN str$(bmplistani_duration(a#), 17)
PRINTLN bmplistani_strerror$(4); " / "; bmplistani_strerror$(7); " / "; bmplistani_strerror$(2)

' checks: another unit's animation, a freed one
f# = floatani#(img#)
PRINTLN bmplistani_start(f#); " "; err$()
PRINTLN bmplistani_duration(nil#); " "; err$()
b# = bmplistani#(img#)
PRINTLN "free "; bmplistani_free(b#); " "; err$(); " again "; bmplistani_free(b#); " "; err$()
' a parent without the property: start succeeds and nothing runs
l# = label#(w#, "no bitmap")
c# = bmplistani#(l#)
x# = bmplistani_loadspritesheet#(c#, "sheet.png")
x# = bmplistani_duration#(c#, 5)
PRINTLN "label "; bmplistani_start(c#); " "; bmplistani_running(c#); " "; err$()
