' A text that holds chr$(0) prints whole, and so does the rest of the statement.
PRINTLN "ab" + chr$(0) + "cd"; "ef"
PRINT "x" + chr$(0) + "y"
PRINTLN "z"
PRINTLN chr$(0), "|"; len("ab" + chr$(0) + "cd")
