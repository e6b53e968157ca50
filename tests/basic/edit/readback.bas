' Edit boxes: read-back of every property, the number mappings, checks and
' error texts, selection and caret maths, and the events setters raise
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION Tracking(o#)
  PRINTLN "  tracking ["; edit_text$(o#); "]"
ENDFUNCTION
FUNCTION Changed(o#)
  PRINTLN "  change ["; edit_text$(o#); "]"
ENDFUNCTION
FUNCTION Resized(o#)
  PRINTLN "  resize "; edit_width(o#); " x "; edit_height(o#)
ENDFUNCTION

w# = form#("Text controls", 400, 300)
nil# = pointer#(0)
e# = edit#(w#, 10.5, 20, 150, 24, "Hello")
PRINTLN "made "; edit_error(); " ["; edit_text$(e#); "] "; edit_textlength(e#)
PRINTLN edit_x(e#); " "; edit_y(e#); " "; edit_width(e#); " "; edit_height(e#)
d# = edit#(w#)
PRINTLN "default "; edit_width(d#); " x "; edit_height(d#); " ["; edit_text$(d#); "] max "; edit_maxlength(d#)
PRINTLN "look "; edit_fontsize(d#); " "; edit_fontcolor$(d#); " "; edit_bold(d#); edit_italic(d#); edit_underline(d#); edit_strikeout(d#); " align "; edit_textalign(d#)
' a character outside the Basic Multilingual Plane counts two
x# = edit_text#(d#, "a" + chr$(55357) + chr$(56832) + "b")
PRINTLN "surrogates "; edit_textlength(d#)

' --- checks: nil, another kind, freed; setters still return their handle
PRINTLN "["; edit_text$(nil#); "] "; edit_error(); " "; edit_errormsg$()
PRINTLN same(edit_text#(nil#, "x"), nil#); " "; edit_errormsg$()
PRINTLN edit_x(w#); " "; edit_errormsg$()
PRINTLN edit_maxlength(e#); " "; edit_error(); " ["; edit_errormsg$(); "]"
f# = edit#(w#)
PRINTLN "free "; edit_free(f#); " "; edit_error()
PRINTLN same(edit_bold#(f#, 1), f#); " "; edit_error(); " "; edit_errormsg$()
PRINTLN edit_free(f#); " "; edit_errormsg$()
PRINTLN same(edit#(nil#), nil#); " "; edit_error(); " "; edit_errormsg$()
PRINTLN same(edit#(w#, 0, 0, 1, 1, "x"), nil#); " "; edit_error()
g# = edit#(e#)
PRINTLN "edit in edit "; edit_error()
x# = edit_parent#(g#, nil#)
PRINTLN edit_errormsg$(); " "; same(edit_parent#(g#), e#)
x# = edit_parent#(g#, w#)
PRINTLN "moved "; same(edit_parent#(g#), w#); " "; edit_error()
x = edit_free(g#)
FOR c = -1 TO 5
  PRINTLN c; " "; edit_strerror$(c)
NEXT
PRINTLN edit_strerror$(2.9); " / "; edit_strerror$(99)
x = edit_clearerror()

' --- numbers: floats as stored, integers truncated, flags, mappings
x# = edit_bounds#(e#, 0.1, 1.5, 120.25, 30)
PRINTLN edit_x(e#); " "; edit_y(e#); " "; edit_width(e#); " "; edit_height(e#)
x# = edit_move#(e#, 5, 6)
x# = edit_size#(e#, 140, 26)
PRINTLN edit_x(e#); " "; edit_y(e#); " "; edit_width(e#); " "; edit_height(e#)
x# = edit_margins#(e#, 1, 2, 3, 4)
PRINTLN edit_marginleft(e#); " "; edit_margintop(e#)
x# = edit_margin#(e#, 7)
x# = edit_margintop#(e#, 8)
PRINTLN edit_marginleft(e#); " "; edit_margintop(e#)
x# = edit_fontsize#(e#, 13.3)
x# = edit_fontfamily#(e#, "DejaVu Sans Mono")
x# = edit_fontcolor#(e#, "red")
PRINTLN edit_fontsize(e#); " "; edit_fontfamily$(e#); " "; edit_fontcolor$(e#)
x# = edit_fontcolor#(e#, "#80102030")
PRINTLN edit_fontcolor$(e#)
x# = edit_fontcolor#(e#, "no colour")
PRINTLN edit_fontcolor$(e#)
x# = edit_bold#(e#, 0.5)
x# = edit_italic#(e#, 1)
x# = edit_underline#(e#, -1)
x# = edit_strikeout#(e#, 1)
x# = edit_italic#(e#, 0)
PRINTLN "style "; edit_bold(e#); edit_italic(e#); edit_underline(e#); edit_strikeout(e#)
FOR v = -1 TO 3
  x# = edit_textalign#(e#, v)
  PRINTLN "textalign "; v; " -> "; edit_textalign(e#)
NEXT
FOR v = 0 TO 8
  x# = edit_keyboardtype#(e#, v)
  x# = edit_returnkeytype#(e#, v)
  PRINTLN "kinds "; v; " -> "; edit_keyboardtype(e#); " "; edit_returnkeytype(e#)
NEXT
x# = edit_align#(e#, 9)
PRINTLN "align "; edit_align(e#); " "; edit_x(e#); " "; edit_y(e#); " "; edit_width(e#); " "; edit_height(e#)
x# = edit_align#(e#, 5)
PRINTLN "align "; edit_align(e#)
x# = edit_align#(e#, 11.9)
PRINTLN "align "; edit_align(e#)
x# = edit_align#(e#, 0)
x# = edit_password#(e#, 2)
x# = edit_readonly#(e#, 1)
x# = edit_checkspelling#(e#, 1)
x# = edit_visible#(e#, 0)
x# = edit_enabled#(e#, 0)
PRINTLN "flags "; edit_password(e#); edit_readonly(e#); edit_checkspelling(e#); edit_visible(e#); edit_enabled(e#)
x# = edit_password#(e#, 0)
x# = edit_readonly#(e#, 0)
x# = edit_visible#(e#, 1)
x# = edit_enabled#(e#, 1)
x# = edit_opacity#(e#, 0.3)
PRINTLN "opacity "; edit_opacity(e#)
x# = edit_opacity#(e#, 1)
x# = edit_tag#(e#, -12.9)
PRINTLN "tag "; edit_tag(e#)
x# = edit_prompt#(e#, "Name?")
x# = edit_filterchar#(e#, "0123456789")
PRINTLN edit_prompt$(e#); " "; edit_filterchar$(e#)
x# = edit_filterchar#(e#, "")
PRINTLN "taborder "; edit_taborder(e#); " "; edit_taborder(d#)
x# = edit_taborder#(e#, 5.7)
PRINTLN "taborder "; edit_taborder(e#)
x# = edit_taborder#(e#, 65537)
PRINTLN "taborder "; edit_taborder(e#)
PRINTLN "focused "; edit_isfocused(e#)

' --- max length: 0 and below mean no limit; a lower limit cuts the text
x# = edit_onchangetracking#(e#, "Tracking")
x# = edit_onchange#(e#, "Changed")
x# = edit_text#(e#, "Hello")
PRINTLN "same text raises nothing"
x# = edit_text#(e#, "abcdefgh")
x# = edit_maxlength#(e#, 3)
PRINTLN "max "; edit_maxlength(e#); " "; edit_textlength(e#)
x# = edit_text#(e#, "wxyz")
x# = edit_maxlength#(e#, 0)
x# = edit_text#(e#, "0123456789012345678901234567890123456789")
PRINTLN "max "; edit_maxlength(e#); " "; edit_textlength(e#)
x# = edit_maxlength#(e#, -5)
PRINTLN "max "; edit_maxlength(e#); " "; edit_textlength(e#)
x# = edit_onchangetracking#(e#, "")
x# = edit_onchange#(e#, "")

' --- selection and caret: positions between characters from 0
x# = edit_text#(e#, "abcde")
x# = edit_selstart#(e#, 1)
x# = edit_sellength#(e#, 3)
PRINTLN edit_selstart(e#); " "; edit_sellength(e#); " ["; edit_seltext$(e#); "] caret "; edit_caretposition(e#)
x# = edit_clear#(e#)
PRINTLN "clear ["; edit_text$(e#); "] "; edit_selstart(e#); " "; edit_sellength(e#)
x# = edit_clear#(e#)
PRINTLN "nothing selected ["; edit_text$(e#); "]"
x# = edit_text#(e#, "abcde")
x# = edit_selectall#(e#)
PRINTLN "all "; edit_selstart(e#); " "; edit_sellength(e#); " ["; edit_seltext$(e#); "]"
x# = edit_selstart#(e#, 2)
x# = edit_sellength#(e#, 2)
x# = edit_clearselection#(e#)
PRINTLN "cleared ["; edit_text$(e#); "] "; edit_selstart(e#); " "; edit_sellength(e#)
' kept inside the text
x# = edit_selstart#(e#, 3.9)
x# = edit_sellength#(e#, 99)
PRINTLN "clamped "; edit_selstart(e#); " "; edit_sellength(e#); " ["; edit_seltext$(e#); "]"
x# = edit_selstart#(e#, -4)
x# = edit_sellength#(e#, -2)
PRINTLN "clamped "; edit_selstart(e#); " "; edit_sellength(e#)
x# = edit_caretposition#(e#, 99)
PRINTLN "caret "; edit_caretposition(e#)
x# = edit_gotobegin#(e#)
PRINTLN "begin "; edit_caretposition(e#)
x# = edit_caretposition#(e#, 2)
x# = edit_gotoend#(e#)
PRINTLN "end "; edit_caretposition(e#); " "; edit_sellength(e#)
' read-only: the program's text still changes, cut and delete do not
x# = edit_readonly#(e#, 1)
x# = edit_selectall#(e#)
x# = edit_clear#(e#)
x# = edit_cut#(e#)
PRINTLN "read-only ["; edit_text$(e#); "]"
x# = edit_text#(e#, "set")
PRINTLN "read-only ["; edit_text$(e#); "]"

' --- resize passes the handle only: once a change of size
x# = edit_onresize#(e#, "Resized")
x# = edit_bounds#(e#, 1, 1, 90, 20)
x# = edit_size#(e#, 80, 21)
x# = edit_move#(e#, 3, 3)
x# = edit_width#(e#, 80)

' --- events: names kept as given, emptied by clearcallbacks
x# = edit_onKeyDown#(e#, "MyKeyDown")
x# = edit_ontyping#(e#, "Typed")
PRINTLN edit_onkeydown$(e#); " "; edit_ontyping$(e#); " ["; edit_onchange$(e#); "]"
x# = edit_clearcallbacks#(e#)
PRINTLN "["; edit_onkeydown$(e#); "]["; edit_ontyping$(e#); "]"
PRINTLN "["; edit_onkeydown$(nil#); "] "; edit_errormsg$()
