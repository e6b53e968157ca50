' Media players and controls without media: a new object's values, the
' error state reset at every call but the three readers, the two handle
' checks and the parent check, freeing, and the control's geometry
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION err$()
  RETURN str$(media_error()) + " " + media_errormsg$()
ENDFUNCTION

FOR i = 0 TO 10
  PRINTLN i; " "; media_strerror$(i)
NEXT i
PRINTLN media_strerror$(6.9); " / "; media_strerror$(-1); " / "; media_strerror$(-0.5)

p# = media_player#()
PRINTLN "new: "; media_state(p#); " "; media_volume(p#); " "; media_duration(p#); " "; media_position(p#); " ["; media_filename$(p#); "] "; media_isplaying(p#)
' with nothing loaded: volume writes are ignored, play and the others do nothing
x# = media_volume#(p#, 0.5)
x# = media_position#(p#, 3)
PRINTLN media_volume(p#); " "; media_position(p#); " "; media_play(p#); media_pause(p#); media_stop(p#); media_clear(p#); " "; media_state(p#)
PRINTLN same(media_onend#(p#, "Done"), p#); same(media_onstatechanged#(p#, "Changed"), p#)

' missing files: code 7 with the name of the built-in; a URL with a leading blank is a path
PRINTLN same(media_load#(p#, "missing.wav"), p#); " "; err$()
PRINTLN "reader again: "; err$()
x# = media_load#(p#, " http://127.0.0.1:1/a.wav")
PRINTLN err$()
PRINTLN media_state(p#); " after a failure: "; err$()
x# = media_load#(p#, "nowhere" + chr$(0) + ".wav")
PRINTLN media_error()
x = media_clearerror()
PRINTLN "cleared: "; err$()

' handle checks: code 1 for players, code 2 for controls
nil# = pointer#(0)
PRINTLN media_state(nil#); " "; err$()
w# = form#("Media", 400, 300)
PRINTLN media_play(w#); " "; err$()
PRINTLN same(media_volume#(nil#, 1), nil#); " "; err$()
m# = media_control#(w#, 10, 20, 200, 100)
PRINTLN media_error(); " "; same(media_load#(m#, "x.wav"), m#); " "; err$()
PRINTLN media_ctrl_state(p#); " "; err$()
PRINTLN media_ctrl_width(nil#); " "; err$()
PRINTLN same(media_ctrl_size#(p#, 1, 1), p#); " "; err$()

' parents: a window or a control only (code 3)
PRINTLN same(media_control#(nil#, 0, 0, 10, 10), nil#); " "; err$()
PRINTLN same(media_control#(p#, 0, 0, 10, 10), nil#); " "; err$()
q# = media_player#()
x = media_free(q#)
PRINTLN same(media_control#(q#, 0, 0, 10, 10), nil#); " "; err$()
PRINTLN same(media_control#(m#, 1, 2, 3, 4), nil#); " "; err$()

' freeing: 1, then 0 with code 1 (players) or 2 (controls)
PRINTLN media_free(q#); " "; err$()
PRINTLN media_state(q#); " "; err$()
c# = media_control#(w#, 0, 0, 10, 10)
PRINTLN media_ctrl_free(c#); " "; media_ctrl_free(c#); " "; err$()

' the control: its own player, geometry, flags and align
PRINTLN "control: "; media_ctrl_state(m#); " "; media_ctrl_volume(m#); " "; media_ctrl_duration(m#); " "; media_ctrl_position(m#); " ["; media_ctrl_filename$(m#); "] "; media_ctrl_isplaying(m#); " "; media_ctrl_hasplayer(m#)
PRINTLN media_ctrl_x(m#); " "; media_ctrl_y(m#); " "; media_ctrl_width(m#); " "; media_ctrl_height(m#)
x# = media_ctrl_pos#(m#, 0.1, 5)
x# = media_ctrl_size#(m#, 120.5, 60)
PRINTLN media_ctrl_x(m#); " "; media_ctrl_y(m#); " "; media_ctrl_width(m#); " "; media_ctrl_height(m#)
x# = media_ctrl_bounds#(m#, 1, 2, 3, 4)
PRINTLN media_ctrl_x(m#); " "; media_ctrl_y(m#); " "; media_ctrl_width(m#); " "; media_ctrl_height(m#)
x# = media_ctrl_visible#(m#, 0.5)
PRINTLN "visible "; media_ctrl_visible(m#)
x# = media_ctrl_visible#(m#, -1)
x# = media_ctrl_enabled#(m#, 0.9)
PRINTLN "visible "; media_ctrl_visible(m#); " enabled "; media_ctrl_enabled(m#)
x# = media_ctrl_enabled#(m#, 2)
FOR a = 15 TO 20
  x# = media_ctrl_align#(m#, a)
  PRINT a; ">"; media_ctrl_align(m#); " "
NEXT a
PRINTLN
' client: the window's client area
x# = media_ctrl_align#(m#, 9.9)
PRINTLN media_ctrl_align(m#); " "; media_ctrl_x(m#); " "; media_ctrl_y(m#); " "; media_ctrl_width(m#); " "; media_ctrl_height(m#)
FOR e = 1 TO 8
  IF e = 1 THEN x# = media_ctrl_onend#(m#, "E")
  IF e = 2 THEN x# = media_ctrl_onstatechanged#(m#, "E")
  IF e = 3 THEN x# = media_ctrl_onclick#(m#, "E")
  IF e = 4 THEN x# = media_ctrl_ondblclick#(m#, "E")
  IF e = 5 THEN x# = media_ctrl_onmousedown#(m#, "E")
  IF e = 6 THEN x# = media_ctrl_onmouseup#(m#, "E")
  IF e = 7 THEN x# = media_ctrl_onmousemove#(m#, "E")
  IF e = 8 THEN x# = media_ctrl_onresize#(m#, "")
  PRINT same(x#, m#)
NEXT e
PRINTLN
' a control goes with its window; the player stays
x = form_free(w#)
PRINTLN media_ctrl_state(m#); " "; err$(); " / "; media_state(p#); " "; err$()
