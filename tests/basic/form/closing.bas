' Closing windows: the close query decides, the close function's result
' picks the close action, and form_close runs the same path as the close box
FUNCTION Query(f#)
  PRINTLN "query "; form_caption$(f#); " answers "; answer
  RETURN answer
ENDFUNCTION
FUNCTION Closing(f#, action)
  PRINTLN "close "; form_caption$(f#); " offered "; action; " gives "; choice
  RETURN choice
ENDFUNCTION
FUNCTION Shown(f#)
  PRINTLN "shown "; form_caption$(f#)
ENDFUNCTION
FUNCTION Hidden(f#)
  PRINTLN "hidden "; form_caption$(f#)
ENDFUNCTION
FUNCTION Broken(f#)
  x = arr_free(gone#)
  PRINTLN "not reached"
ENDFUNCTION
FUNCTION SelfFree(f#, action)
  PRINTLN "self-free "; form_free(f#); " "; form_visible(f#); " "; form_errormsg$()
  RETURN 1
ENDFUNCTION

answer = 0
choice = 1
f# = form#("One")
x# = form_onshow#(f#, "Shown")
x# = form_onhide#(f#, "Hidden")
x# = form_onclosequery#(f#, "Query")
x# = form_onclose#(f#, "Closing")
PRINTLN form_onclosequery$(f#); " "; form_onclose$(f#)
x = form_show(f#)
' refused by the close query: still open, form_close still gives 1
PRINTLN "close "; form_close(f#); " visible "; form_visible(f#)
answer = 1
' allowed; the close function keeps it open with 0
choice = 0
PRINTLN "close "; form_close(f#); " visible "; form_visible(f#)
' hides with 1
choice = 1
PRINTLN "close "; form_close(f#); " visible "; form_visible(f#)
' minimises with 3; 7 is 3 too
x = form_show(f#)
choice = 7
PRINTLN "close "; form_close(f#); " visible "; form_visible(f#); " state "; form_windowstate(f#)
x# = form_restore#(f#)
' a negative result keeps the close action set by the program
choice = -1
x# = form_closeaction#(f#, 0)
PRINTLN "close "; form_close(f#); " visible "; form_visible(f#)
' frees with 2: the handle is rejected afterwards
choice = 2
PRINTLN "close "; form_close(f#); " "; form_visible(f#); " "; form_error(); " "; form_errormsg$()

' a close query that does not run leaves the decision to allowclose
g# = form#("Two")
x# = form_onclosequery#(g#, "Missing")
x# = form_allowclose#(g#, 0)
x = form_show(g#)
PRINTLN "refused "; form_close(g#); " visible "; form_visible(g#)
x# = form_allowclose#(g#, 1)
' a close function that does not exist closes with the close action (free)
x# = form_onclose#(g#, "NoSuchFunction")
x# = form_closeaction#(g#, 2)
PRINTLN "closed "; form_close(g#); " "; form_visible(g#); " "; form_errormsg$()

' no close functions at all: the window hides, whatever the close action
h# = form#("Three")
x# = form_closeaction#(h#, 2)
x = form_show(h#)
PRINTLN "plain "; form_close(h#); " visible "; form_visible(h#); " alive "; form_width(h#)

' showex sets the close function and shows the window
gone# = sdim#(1)
x = arr_free(gone#)
k# = form_showex#(form#("Four"), "Closing")
PRINTLN "showex "; form_onclose$(k#); " visible "; form_visible(k#); " error "; form_error()
' a close query that fails at run time: its error is printed and it reads 0
x# = form_onclosequery#(k#, "Broken")
x# = form_allowclose#(k#, 1)
PRINTLN "broken "; form_close(k#); " visible "; form_visible(k#)
' a close function that frees its own window
x# = form_clearcallbacks#(k#)
PRINTLN "cleared ["; form_onclose$(k#); form_onclosequery$(k#); "]"
x# = form_onclose#(k#, "SelfFree")
PRINTLN "self "; form_close(k#); " "; form_width(k#); " "; form_errormsg$()
' windows still open when the program's world is freed go without their
' close or hide functions
last# = form#("Last")
x# = form_onclose#(form_onhide#(form_onclosequery#(last#, "Query"), "Hidden"), "Closing")
x = form_show(last#)
PRINTLN "end"
