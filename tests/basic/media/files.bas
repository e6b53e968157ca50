' Media files and URLs that do not play: a file the platform cannot open is
' code 6; a download that does not open goes at once; a download that fails
' leaves nothing; the object keeps the name of the last media it loaded
FUNCTION copies()
  RETURN len(dir_getfiles$(temppath$(), "tvk_media_*"))
ENDFUNCTION
FUNCTION err$()
  RETURN str$(media_error()) + " " + replacestr$(media_errormsg$(), base$, "<base>")
ENDFUNCTION
base$ = "@HTTP_BASE@"
n = b64decodefile(b64encode$("no sound at all"), "noise.wav")
p# = media_player#()
x# = media_load#(p#, "noise.wav")
PRINTLN err$()
PRINTLN media_state(p#); " ["; media_filename$(p#); "]"
x# = media_load#(p#, base$ + "/page.mp3?q=1")
PRINTLN err$()
PRINTLN "copies "; copies()
' the status is not looked at: the body of an error answer is tried too
x# = media_load#(p#, base$ + "/gone.wav")
PRINTLN err$()
x# = media_load#(p#, "HTTP://127.0.0.1:1/x.wav")
PRINTLN err$()
x# = media_load#(p#, "ftp://127.0.0.1/x.wav")
PRINTLN err$()
PRINTLN "copies "; copies()
w# = form#()
m# = media_control#(w#, 0, 0, 100, 100)
x# = media_ctrl_load#(m#, base$ + "/page.mp3")
PRINTLN err$()
x# = media_ctrl_load#(m#, "noise.wav")
PRINTLN err$()
PRINTLN "copies "; copies(); " state "; media_ctrl_state(m#)
