' An INPUT continuation that asks again and processes messages nests one
' call per answer: the cap on nested calls ends every level with an error
FUNCTION got(v)
  depth = depth + 1
  INPUT "Caption", "Again", 0, got
  r = processmessages()
  PRINTLN "unwound "; depth
ENDFUNCTION
depth = 0
r = 0
INPUT "Caption", "First", 0, got
r = processmessages()
PRINTLN "depth "; depth
