' Labels: creators and their defaults, text and font read-back, the align
' numbers, auto-size, errors, free and the synchronous resize event
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION gt(a, b)
  IF a > b THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION Resized(o#, w, h)
  ' the new size, as the model holds it
  PRINTLN "resize "; w - label_width(o#); " "; h - label_height(o#); " "; gt(h, 0)
ENDFUNCTION

w# = tstwin#(400, 300)
nil# = pointer#(0)
' the sized creator keeps its size; the others fit the text
a# = label#(w#, "Sized", 10, 20, 150, 40)
PRINTLN label_x(a#); " "; label_y(a#); " "; label_width(a#); " "; label_height(a#); " auto "; label_autosize(a#)
b# = label#(w#, "Hello", 5, 6)
PRINTLN label_x(b#); " "; label_y(b#); " auto "; label_autosize(b#); " fits "; gt(label_width(b#), 0); gt(100, label_width(b#))
c# = label#(w#)
PRINTLN "["; label_text$(c#); "] auto "; label_autosize(c#); " width "; label_width(c#)
d# = label#(w#, "Hello, longer text")
PRINTLN "longer "; gt(label_width(d#), label_width(b#)); " same height "; gt(label_height(d#), label_height(b#) - 1); gt(label_height(b#), label_height(d#) - 1)
' defaults of a new label
PRINTLN "wrap "; label_wordwrap(b#); " align "; label_align(b#); " textalign "; label_textalign(b#); " vertalign "; label_vertalign(b#)
PRINTLN "size "; label_fontsize(b#); " color "; label_fontcolor$(b#); " styles "; label_bold(b#); label_italic(b#); label_underline(b#); label_strikeout(b#)
PRINTLN "visible "; label_visible(b#); " enabled "; label_enabled(b#); " opacity "; label_opacity(b#); " hittest "; label_hittest(b#); " tag "; label_tag(b#); " rotation "; label_rotation(b#)
PRINTLN "family set "; gt(len(label_fontfamily$(b#)), 0); " parent "; same(label_parent#(b#), w#)

' text and font read-back
x# = label_text#(a#, "Line one")
x# = label_fontfamily#(a#, "Serif")
x# = label_fontsize#(a#, 0.1)
PRINTLN label_text$(a#); " / "; label_fontfamily$(a#); " / "; label_fontsize(a#)
x# = label_fontcolor#(a#, "red")
PRINTLN label_fontcolor$(a#)
x# = label_fontcolor#(a#, "#80102030")
PRINTLN label_fontcolor$(a#)
x# = label_fontcolor#(a#, "no such colour")
PRINTLN label_fontcolor$(a#); " "; label_error()
' styles are kept apart: bold on an italic label, then bold off again
x# = label_italic#(a#, 1)
x# = label_bold#(a#, 0.5)
PRINTLN label_bold(a#); label_italic(a#); label_underline(a#); label_strikeout(a#)
x# = label_bold#(a#, 0)
x# = label_strikeout#(a#, -3)
PRINTLN label_bold(a#); label_italic(a#); label_underline(a#); label_strikeout(a#)
' text alignments: 0 Center, 1 Leading, 2 Trailing, any other Center
x# = label_textalign#(a#, 2)
x# = label_vertalign#(a#, 1.9)
PRINTLN label_textalign(a#); " "; label_vertalign(a#)
x# = label_textalign#(a#, 5)
x# = label_vertalign#(a#, -1)
PRINTLN label_textalign(a#); " "; label_vertalign(a#)
' align numbers 0..19 (truncated); others None
x# = label_align#(a#, 9)
PRINTLN label_align(a#); " "; label_x(a#); " "; label_y(a#); " "; label_width(a#); " "; label_height(a#)
x# = label_align#(a#, 25)
PRINTLN label_align(a#)
x# = label_align#(a#, 2.9)
PRINTLN label_align(a#)
x# = label_align#(a#, 0)
' float model, tag truncation, flags
x# = label_bounds#(a#, 0.1, 2, 30, 40)
PRINTLN label_x(a#); " "; label_y(a#); " "; label_width(a#); " "; label_height(a#)
x# = label_move#(a#, 7, 8)
x# = label_size#(a#, 90, 20)
PRINTLN label_x(a#); " "; label_y(a#); " "; label_width(a#); " "; label_height(a#)
x# = label_margins#(a#, 1, 2, 3, 4)
PRINTLN label_marginleft(a#); label_margintop(a#); label_marginright(a#); label_marginbottom(a#)
x# = label_margin#(a#, 5)
x# = label_marginright#(a#, 6)
PRINTLN label_marginleft(a#); label_margintop(a#); label_marginright(a#); label_marginbottom(a#)
x# = label_tag#(a#, -2.9)
x# = label_opacity#(a#, 0.25)
x# = label_rotation#(a#, 45.5)
x# = label_visible#(a#, 0)
x# = label_enabled#(a#, 0)
x# = label_hittest#(a#, 7)
PRINTLN label_tag(a#); " "; label_opacity(a#); " "; label_rotation(a#); " "; label_visible(a#); label_enabled(a#); label_hittest(a#)

' auto-size: a new text resizes; wrapped text keeps its width and grows down
x# = label_onresize#(b#, "Resized")
h = label_height(b#)
x# = label_text#(b#, "")
PRINTLN "empty "; label_width(b#)
x# = label_text#(b#, "Hello")
x# = label_onresize#(b#, "")
x# = label_text#(b#, "one two three four five six seven eight nine ten")
wide = label_width(b#)
x# = label_wordwrap#(b#, 1)
x# = label_width#(b#, 60)
PRINTLN "wrapped "; label_width(b#); " taller "; gt(label_height(b#), h)
x# = label_autosize#(b#, 0)
x# = label_text#(b#, "x")
PRINTLN "fixed "; label_width(b#); " "; gt(label_height(b#), h)
x# = label_fontsize#(d#, 24)
PRINTLN "bigger font "; gt(label_height(d#), h)

' docked at the top: the align engine gives the width, auto-size the height
p# = tst#(w#, 0, 0, 100, 200)
k# = label#(p#, "one two three four five six seven eight nine ten")
x# = label_wordwrap#(k#, 1)
x# = label_align#(k#, 1)
h = label_height(k#)
PRINTLN "docked "; label_x(k#); " "; label_y(k#); " "; label_width(k#)
x# = tst_width#(p#, 50)
PRINTLN "narrower "; label_width(k#); " taller "; gt(label_height(k#), h)
x# = label_align#(k#, 9)
PRINTLN "client "; label_width(k#); " "; label_height(k#)
n = tst_free(p#)

' z-order and parents
e# = label#(w#, "E")
x# = label_sendtoback#(e#)
PRINTLN same(tstwin_child#(w#, 0), e#)
x# = label_bringtofront#(e#)
PRINTLN same(tstwin_child#(w#, tstwin_childcount(w#) - 1), e#)
t# = tst#(w#, 0, 0, 50, 50)
x# = label_parent#(e#, t#)
PRINTLN same(label_parent#(e#), t#); " "; tst_childcount(t#)
x# = label_parent#(e#, nil#)
PRINTLN label_error(); " "; label_errormsg$(); " "; same(label_parent#(e#), t#)

' errors: nil, another kind, a freed label; setters still return the handle
PRINTLN label_x(nil#); " "; label_error(); " "; label_errormsg$()
PRINTLN label_text$(w#); "|"; label_errormsg$()
PRINTLN "free "; label_free(e#); " "; label_error(); " "; tst_childcount(t#)
PRINTLN same(label_text#(e#, "gone"), e#); " "; label_error(); " "; label_errormsg$()
PRINTLN label_free(e#); " "; label_errormsg$()
PRINTLN same(label#(nil#, "x"), nil#); " "; label_errormsg$()
PRINTLN same(label#(pointer#(123456), "x", 1, 2, 3, 4), nil#); " "; label_errormsg$()
n = label_x(b#)
PRINTLN label_error(); " ["; label_errormsg$(); "]"
PRINTLN label_strerror$(0); " / "; label_strerror$(2.9); " / "; label_strerror$(6); " / "; label_strerror$(7); " / "; label_strerror$(-1)
n = label_tag(nil#)
PRINTLN label_clearerror(); " "; label_error(); " ["; label_errormsg$(); "]"
