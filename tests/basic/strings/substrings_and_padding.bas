' Sub-strings, insertion, deletion, padding and repetition
s$ = "abcdef"
PRINTLN mid$(s$, 1, 3); "|"; mid$(s$, 4); "|"; left$(s$, 2); "|"; right$(s$, 2); "|"; left$(s$); right$(s$)
PRINTLN insert$("abc", "X", 1); "|"; insert$("abc", "X", -4); "|"; insert$("abc", "X", 99)
PRINTLN delete$(s$, 2, 10); "|"; stuffstring$(s$, 2, 3, "XY")
PRINTLN "["; ltab$("  ab ", 5); "]["; rtab$("ab", 5); "]["; center$("ab", 5); "]"
PRINTLN lfill$("7", 3, 48); "|"; rfill$("7", 3, 42); "|"; center$("ab", 6, 45)
PRINTLN "["; space$(3); "]"; string$(3, 65); "|"; mulstring$("ab", 3)
PRINTLN len(space$(5000000))
