' pause: negative and NaN durations return at once; one beyond the 32-bit
' millisecond range (about 24.8 days) fails the call and ends the run
pause(-1)
pause(0.001)
PRINTLN "short pauses done"
pause(1e10)
PRINTLN "never"
