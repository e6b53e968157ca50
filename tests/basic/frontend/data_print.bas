' DATA, READ, RESTORE; PRINT separators; literals keep their value
DATA 1, -2.5, "two\tparts", .5, -.5, 1e3
DATA 12345678901234567
READ a, b, s$, c, d, e
PRINTLN a; " "; b; " "; s$; " "; c; " "; d; " "; e
READ big
PRINTLN big - 12345678901234560
RESTORE
READ first
PRINTLN "again "; first
PRINT "A", "B",
PRINTLN "|"
PRINT "12345", "x", "y";
PRINTLN
PRINTLN 1/3; " "; 10^20; " "; 0.00001; " "; -2^2; " "; 2^3^2
PRINTLN "a" + "b" / "c"
PRINTLN "abcdef" - 2
PRINTLN 12345678901234567 - 12345678901234560
