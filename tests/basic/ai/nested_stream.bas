' A token function that streams again would nest without end: the cap on
' nested calls ends every level with a runtime error, never a crash
FUNCTION OnToken(text$, done)
  depth = depth + 1
  IF done = 0 THEN r = ai_chatstream(a#, "again")
ENDFUNCTION
depth = 0
r = 0
a# = ai_baseurl#(ai_client#("Claude", "test-key"), "@HTTP_BASE@")
x# = ai_ontoken#(a#, "OnToken")
PRINTLN ai_chatstream(a#, "start")
PRINTLN "never"
