' Memos: the whole text and its lines, line operations and their errors,
' line breaks, the caret as line and position, selection over lines,
' scrolling and the events setters raise
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION show(m#)
  PRINTLN memo_linecount(m#); " lines, "; memo_textlength(m#); " chars ["; memo_text$(m#); "]"
ENDFUNCTION
FUNCTION Tracking(o#)
  PRINTLN "  tracking "; memo_linecount(o#)
ENDFUNCTION
FUNCTION Changed(o#)
  PRINTLN "  change "; memo_linecount(o#)
ENDFUNCTION

w# = form#("Text controls", 400, 300)
nil# = pointer#(0)
m# = memo#(w#, 10, 10, 200, 100)
show(m#)
x# = memo_addline#(m#, "a")
x# = memo_addline#(m#, "b")
show(m#)
IF memo_lines$(m#) = memo_text$(m#) THEN
  PRINTLN "lines$ is text$"
ENDIF
x# = memo_insertline#(m#, 2, "c")
x# = memo_insertline#(m#, 0, "first")
show(m#)
' indexes truncate toward zero
PRINTLN memo_line$(m#, 2.9); " "; memo_line$(m#, -0.5); " "; memo_error()
PRINTLN "["; memo_line$(m#, 4); "] "; memo_error(); " "; memo_errormsg$()
PRINTLN "["; memo_line$(m#, -1); "] "; memo_errormsg$()
PRINTLN same(memo_line#(m#, 4, "x"), m#); " "; memo_errormsg$()
x# = memo_insertline#(m#, 6, "x")
PRINTLN memo_errormsg$()
x# = memo_deleteline#(m#, -1)
PRINTLN memo_errormsg$()
PRINTLN memo_strerror$(5); " / "; memo_strerror$(6); " / "; memo_strerror$(1)
show(m#)
x# = memo_line#(m#, 1, "A")
PRINTLN memo_error()
x# = memo_deleteline#(m#, 0)
x# = memo_deleteline#(m#, 2)
show(m#)
x# = memo_clear#(m#)
show(m#)
' on an empty memo every index fails, 0 included
x# = memo_deleteline#(m#, 0)
PRINTLN memo_errormsg$()
x# = memo_line#(m#, 0, "x")
PRINTLN memo_errormsg$()
x# = memo_insertline#(m#, 0, "only")
show(m#)
x# = memo_deleteline#(m#, 0)
show(m#)
' one empty line is a line
x# = memo_addline#(m#, "")
show(m#)
x# = memo_addline#(m#, "")
show(m#)
x# = memo_clear#(m#)
x# = memo_addline#(m#, "a")
x# = memo_addline#(m#, "b")
PRINTLN "adding selects nothing: "; memo_selstart(m#); " "; memo_sellength(m#)

' --- line breaks: CR LF, CR and LF split; a break at the end opens no line
x# = memo_text#(m#, "one" + chr$(13) + chr$(10) + "two" + chr$(13) + "three" + chr$(10))
show(m#)
x# = memo_lines#(m#, chr$(10))
show(m#)
x# = memo_lines#(m#, "x" + chr$(10) + chr$(10) + "y")
show(m#)
t# = memo#(w#, 0, 0, 100, 50, "made" + chr$(10) + "with text")
show(t#)
x = memo_free(t#)

' --- caret as line and position; selection counts line breaks
x# = memo_text#(m#, "alpha" + chr$(10) + "be" + chr$(10) + "gamma")
x# = memo_caretpositionline#(m#, 2)
x# = memo_caretpositionpos#(m#, 4)
PRINTLN "caret "; memo_caretpositionline(m#); " "; memo_caretpositionpos(m#); " sel "; memo_selstart(m#)
x# = memo_caretpositionline#(m#, 1)
PRINTLN "caret "; memo_caretpositionline(m#); " "; memo_caretpositionpos(m#); " sel "; memo_selstart(m#)
x# = memo_caretpositionline#(m#, 9)
x# = memo_caretpositionpos#(m#, 99)
PRINTLN "caret "; memo_caretpositionline(m#); " "; memo_caretpositionpos(m#)
x# = memo_selstart#(m#, 3)
x# = memo_sellength#(m#, 5)
PRINTLN "sel "; memo_selstart(m#); " "; memo_sellength(m#); " ["; memo_seltext$(m#); "]"
PRINTLN "caret "; memo_caretpositionline(m#); " "; memo_caretpositionpos(m#)
x# = memo_deleteselection#(m#)
show(m#)
' line operations leave the caret where it was, moving with the text
x# = memo_caretpositionline#(m#, 1)
x# = memo_caretpositionpos#(m#, 2)
x# = memo_insertline#(m#, 0, "new")
PRINTLN "caret "; memo_caretpositionline(m#); " "; memo_caretpositionpos(m#); " sel "; memo_sellength(m#)
x# = memo_addline#(m#, "last")
x# = memo_deleteline#(m#, 0)
PRINTLN "caret "; memo_caretpositionline(m#); " "; memo_caretpositionpos(m#); " sel "; memo_sellength(m#)
x# = memo_deleteline#(m#, 2)
x# = memo_selectall#(m#)
PRINTLN "all "; memo_sellength(m#)
x# = memo_clearselection#(m#)
PRINTLN "cleared "; memo_selstart(m#); " "; memo_sellength(m#)
x# = memo_gotobegin#(m#)
PRINTLN "begin "; memo_caretpositionline(m#); " "; memo_caretpositionpos(m#)
x# = memo_scrolltoend#(m#)
PRINTLN "end "; memo_caretpositionline(m#); " "; memo_caretpositionpos(m#)

' --- properties
x# = memo_wordwrap#(m#, 1)
x# = memo_showscrollbars#(m#, 0)
x# = memo_readonly#(m#, 1)
PRINTLN "flags "; memo_wordwrap(m#); memo_showscrollbars(m#); memo_readonly(m#)
x# = memo_deleteline#(m#, 0)
PRINTLN "read-only lines change "; memo_linecount(m#)
x# = memo_readonly#(m#, 0)
x# = memo_margins#(m#, 1, 2, 3, 4)
PRINTLN memo_marginleft(m#); memo_margintop(m#); memo_marginright(m#); memo_marginbottom(m#)
x# = memo_marginbottom#(m#, 9)
PRINTLN memo_marginbottom(m#)
x# = memo_textalign#(m#, 2)
x# = memo_fontsize#(m#, 10)
x# = memo_bold#(m#, 1)
PRINTLN memo_textalign(m#); " "; memo_fontsize(m#); " "; memo_bold(m#)

' --- scrolling moves whole lines; only the vertical offset changes
x# = memo_lines#(m#, "")
FOR i = 1 TO 30
  x# = memo_addline#(m#, "line " + str$(i))
NEXT
x# = memo_wordwrap#(m#, 0)
PRINTLN "top "; memo_scrolltop(m#)
x# = memo_scrolltop#(m#, 1000000)
IF memo_scrolltop(m#) > 0 THEN
  PRINTLN "scrolled down"
ENDIF
x# = memo_scrolltop#(m#, -5)
PRINTLN "top "; memo_scrolltop(m#)

' --- events raised by setters: tracking then change, once a change
x# = memo_onchangetracking#(m#, "Tracking")
x# = memo_onchange#(m#, "Changed")
x# = memo_text#(m#, "p" + chr$(10) + "q")
PRINTLN "same text:"
x# = memo_text#(m#, "p" + chr$(10) + "q")
x# = memo_lines#(m#, "p" + chr$(10) + "q")
x# = memo_line#(m#, 0, "p")
PRINTLN "lines:"
x# = memo_addline#(m#, "r")
x# = memo_line#(m#, 0, "P")
x# = memo_deleteline#(m#, 1)
x# = memo_clear#(m#)
PRINTLN "nothing to clear:"
x# = memo_clear#(m#)
PRINTLN same(memo_parent#(m#), w#); " "; memo_free(m#); " "; memo_error(); " "; same(memo_text#(m#, "x"), m#); " "; memo_errormsg$()
