' A conversation freed by a token function of a streamed turn, and a
' chat through each provider's format.
FUNCTION Tok(text$, done)
  IF done = 1 THEN ai_conversation_free(c#)
ENDFUNCTION
c# = ai_conversation#()
p$ = ""
FOR i = 1 TO 3
  SELECT CASE i
    CASE 1
      p$ = "anthropic"
    CASE 2
      p$ = "google"
    CASE ELSE
      p$ = "custom"
  ENDSELECT
  a# = ai_baseurl#(ai_client#(p$, "k"), "http://127.0.0.1:18080")
  PRINTLN ai_ask$(a#, c#, "hi"); " "; ai_tokensin(a#); " "; ai_error()
  x# = ai_ontoken#(a#, "Tok")
  PRINTLN ai_chatstream(a#, "go"); " "; ai_conversation_count(c#)
  PRINTLN ai_chat$(a#, "plain")
NEXT i
