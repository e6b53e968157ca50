' An INI file saved as UTF-16 (either byte order) reads by its byte-order
' mark; saving writes UTF-8 with a byte-order mark and keeps every key read.
FUNCTION check(f$) LOCAL c#
  c# = cfg_open#(f$)
  PRINTLN cfg_get$(c#, "Main", "Name", "?"); " "; cfg_getn(c#, "Main", "Count", 0); " "; cfg_keycount(c#, "Other")
  cfg_set#(c#, "Other", "New", "1")
  PRINTLN cfg_save(c#)
  ' Read byte by byte: the UTF-8 mark shows as three "?", the ë as two.
  PRINTLN file_readalltext$(f$, "ascii")
  RETURN 0
ENDFUNCTION
nl$ = chr$(13) + chr$(10)
ini$ = "[Main]" + nl$ + "Name=Zoë" + nl$ + "Count=3" + nl$ + "[Other]" + nl$ + "Key=v" + nl$
PRINTLN file_writealltext("le.ini", ini$, "utf-16"); file_writealltext("be.ini", ini$, "big endian unicode")
check("./le.ini")
check("./be.ini")
