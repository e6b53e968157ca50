' Token functions that stream again, change the token function and free
' the client while its answer is delivered.
FUNCTION OnToken(text$, done) LOCAL x#
  PRINTLN "token "; text$; " "; done
  IF done = 0 AND depth < 2 THEN
    depth = depth + 1
    r = ai_chatstream(a#, "again")
  ENDIF
  x# = ai_ontoken#(a#, "Last")
ENDFUNCTION
FUNCTION Last(text$, done)
  PRINTLN "last "; text$
  ai_free(a#)
ENDFUNCTION
depth = 0
r = 0
a# = ai_baseurl#(ai_client#("openai", "k"), "http://127.0.0.1:18080")
x# = ai_ontoken#(a#, "OnToken")
PRINTLN ai_chatstream(a#, "start")
PRINTLN ai_chatstream(a#, "after"); " "; ai_errormsg$()
