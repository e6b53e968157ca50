' The colour built-ins: channels reduced to their low 8 bits, colour texts
' read by TUtils' rules, colour numbers written back as "#AARRGGBB"
PRINTLN "rgb "; rgb(256, -1, 1.9); " "; rgb(255, 0, 0); " "; rgb(0, 0, 0); " "; rgb(-0.9, 511, 1E300)
PRINTLN "rgba "; rgba(255, 0, 0, 128); " "; rgba(0, 0, 0, 0); " "; rgba(1, 2, 3, 256); " "; rgba(0, 0, 0, -1)
FUNCTION Show(t$)
  PRINTLN "["; t$; "] "; colortoalphacolor(t$); " "; alphacolortostring$(colortoalphacolor(t$))
ENDFUNCTION
' hex: six digits get alpha FF, eight are AARRGGBB, any other length is black;
' a pair that is no hex is FF for alpha and 00 for a channel
x = Show("#FF8000")
x = Show("#80FF0000")
x = Show("#ff8000")
x = Show("#12345")
x = Show("#1234567")
x = Show("#")
x = Show("#GG1122")
x = Show("#ZZ112233")
x = Show("  #00FF00  ")
' names in any case, after trimming; anything else is black
x = Show("transparent")
x = Show("NULL")
x = Show(" Red ")
x = Show("LightGrey")
x = Show("dodgerblue")
x = Show("")
x = Show("no such colour")
x = Show("red green")
' numbers to text: truncated, low 32 bits
PRINTLN alphacolortostring$(4278190335); " "; alphacolortostring$(-1); " "; alphacolortostring$(4294967296)
PRINTLN alphacolortostring$(2.9); " "; alphacolortostring$(-2.9); " "; alphacolortostring$(4294967296 + 255); " "; alphacolortostring$(1E300)
' the colour built-ins leave the unit's error state alone
x = colorani_duration(pointer#(0))
PRINTLN colorani_error(); " "; rgb(1, 2, 3); " "; colortoalphacolor("x"); " "; alphacolortostring$(0); " "; colorani_error()
