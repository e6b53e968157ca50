' Events that floating-point animations raise from inside the built-ins:
' start, stop, stopatcurrent and enabled, each before the built-in returns
FUNCTION Moved(a#)
  PRINTLN "  process x="; tst_x(c#); " running "; floatani_running(a#); " t "; floatani_normalizedtime(a#)
ENDFUNCTION
FUNCTION Done(a#)
  PRINTLN "  finish x="; tst_x(c#); " running "; floatani_running(a#); " enabled "; floatani_enabled(a#)
ENDFUNCTION
FUNCTION StopInside(o#, n, t$)
  PRINTLN "  inside: stop "; floatani_stop(a#); " x="; tst_x(c#); " running "; floatani_running(a#)
  RETURN 0
ENDFUNCTION
FUNCTION FreeSelf(a#)
  PRINTLN "  freeing "; floatani_free(a#); " "; floatani_running(a#); " "; floatani_error()
ENDFUNCTION
FUNCTION Broken(a#)
  PRINTLN "  broken"
  x = dict_get(pointer#(0), "k")
ENDFUNCTION

w# = tstwin#(300, 200)
c# = tst#(w#, 10, 20, 50, 50)
a# = floatani#(c#)
x# = floatani_propertyname#(a#, "Position.X")
x# = floatani_startvalue#(a#, 100)
x# = floatani_stopvalue#(a#, 200)
x# = floatani_onprocess#(a#, "Moved")
x# = floatani_onfinish#(a#, "Done")

PRINTLN "start on the clock, no delay: the first frame now"
x# = floatani_duration#(a#, 10)
PRINTLN "start "; floatani_start(a#)
PRINTLN "stop from the main program: the end, then finish"
PRINTLN "stop "; floatani_stop(a#)
PRINTLN "stop again: not running, nothing "; floatani_stop(a#); " "; floatani_stopatcurrent(a#)

PRINTLN "a delay: nothing yet"
x# = floatani_delay#(a#, 5)
PRINTLN "start "; floatani_start(a#); " running "; floatani_running(a#); " t "; floatani_normalizedtime(a#)
PRINTLN "stopatcurrent: finish only"
PRINTLN "stopatcurrent "; floatani_stopatcurrent(a#); " x="; tst_x(c#)
x# = floatani_delay#(a#, 0)

PRINTLN "inverse, run at once (duration under 0.001): start value, process, finish"
x# = floatani_inverse#(a#, 1)
x# = floatani_duration#(a#, 0.0005)
PRINTLN "start "; floatani_start(a#); " enabled "; floatani_enabled(a#)
x# = floatani_inverse#(a#, 0)

PRINTLN "enabled: a change to 1 starts, a change to 0 stops"
x# = floatani_duration#(a#, 10)
x# = floatani_enabled#(a#, 1)
PRINTLN "set again: no change"
x# = floatani_enabled#(a#, 7)
x# = floatani_enabled#(a#, 0)
PRINTLN "enabled "; floatani_enabled(a#); " running "; floatani_running(a#)

PRINTLN "start from the current value"
x# = tst_x#(c#, 40)
x# = floatani_startfromcurrent#(a#, 1)
x# = floatani_startvalue#(a#, 0)
PRINTLN "start "; floatani_start(a#); " startvalue "; floatani_startvalue(a#)
x# = floatani_onprocess#(a#, "")
PRINTLN "stop called inside another event function: no finish"
x# = tst_ondropped#(c#, "StopInside")
x = tst_raise(c#, 1, "")
PRINTLN "after: running "; floatani_running(a#)

PRINTLN "a failing finish function: the machine's own error text"
x# = floatani_onfinish#(a#, "Broken")
x# = floatani_duration#(a#, 0)
x = floatani_start(a#)
PRINTLN ""
PRINTLN "freed by its own finish function"
x# = floatani_onfinish#(a#, "FreeSelf")
PRINTLN "start "; floatani_start(a#); " then "; floatani_running(a#); " "; floatani_errormsg$()

