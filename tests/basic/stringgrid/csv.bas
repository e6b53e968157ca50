' String grids and text: CSV texts with quotes, delimiters and headers, CSV
' files (UTF-8 with a byte-order mark, CR LF after every line), and the
' clipboard as TAB text
FUNCTION Show$(t$)
  t$ = replacestr$(t$, chr$(13), "<CR>")
  t$ = replacestr$(t$, chr$(10), "<LF>")
  RETURN replacestr$(t$, chr$(9), "<TAB>")
ENDFUNCTION
FUNCTION Dump$(g#) LOCAL r, c, s$
  s$ = ""
  FOR r = 0 TO stringgrid_rowcount(g#) - 1
    FOR c = 0 TO stringgrid_colcount(g#) - 1
      s$ = s$ + "[" + stringgrid_cell$(g#, c, r) + "]"
    NEXT
    s$ = s$ + " "
  NEXT
  RETURN s$
ENDFUNCTION

w# = form#()
g# = stringgrid#(w#)
x# = stringgrid_addcolumn#(g#, "Name", 0, 80)
x# = stringgrid_addcolumn#(g#, "Age", 0, 40)
x# = stringgrid_rowcount#(g#, 2)
x# = stringgrid_cell#(g#, 0, 0, "Smith, J")
x# = stringgrid_cell#(g#, 1, 0, "42")
x# = stringgrid_cell#(g#, 0, 1, "say " + chr$(34) + "hi" + chr$(34))
' CSV text: an empty delimiter is a comma; only the first character counts
PRINTLN Show$(stringgrid_tocsv$(g#, "", 1))
PRINTLN Show$(stringgrid_tocsv$(g#, ";;", 0))
e# = stringgrid#(w#)
x# = stringgrid_addcolumn#(e#, "Only", 0, 80)
PRINTLN Show$(stringgrid_tocsv$(e#, ",", 1)); "|"; stringgrid_tocsv$(e#, ",", 0); "|"

' reading: headers from the first line, fields beyond the columns dropped,
' cells beyond a line's fields kept, an empty line writes nothing
q$ = chr$(34)
t$ = "N,A,extra" + chr$(13) + chr$(10) + "x" + chr$(10) + chr$(10) + q$ + "q," + q$ + q$ + "q" + q$ + q$ + q$ + ",7"
PRINTLN stringgrid_fromcsv(g#, t$, ",", 1); " "; stringgrid_columnheader$(g#, 0); stringgrid_columnheader$(g#, 1); " "; stringgrid_rowcount(g#); " "; Dump$(g#)
PRINTLN stringgrid_fromcsv(g#, "", ",", 1); " "; stringgrid_rowcount(g#)

' files: written whole, read back with the BOM skipped
x# = stringgrid_rowcount#(g#, 2)
x# = stringgrid_cell#(g#, 0, 0, "Smith, J")
x# = stringgrid_cell#(g#, 1, 0, "42")
x# = stringgrid_cell#(g#, 0, 1, "two" + chr$(10) + "lines")
x# = stringgrid_cell#(g#, 1, 1, chr$(233) + "t" + chr$(233))
PRINTLN stringgrid_exportcsv(g#, "grid.csv", ",", 1); " "; stringgrid_error()
PRINTLN Show$(opentext$("grid.csv", "ansi"))
h# = stringgrid#(w#)
x# = stringgrid_addcolumn#(h#, "", 0, 80)
x# = stringgrid_addcolumn#(h#, "", 0, 80)
' a quoted line break comes back as two rows
PRINTLN stringgrid_importcsv(h#, "grid.csv", "", 1); " "; stringgrid_columnheader$(h#, 1); " "; stringgrid_rowcount(h#); " "; Dump$(h#)
s$ = savetext$("semi.csv", "utf8", "a;b" + chr$(13) + "c;d")
PRINTLN stringgrid_importcsv(h#, "semi.csv", ";", 0); " "; Dump$(h#)
PRINTLN stringgrid_importcsv(h#, "missing.csv", ",", 0); " "; stringgrid_error(); " "; stringgrid_errormsg$(); " "; Dump$(h#)
PRINTLN stringgrid_exportcsv(h#, "no/such/folder/x.csv", ",", 0); " "; stringgrid_error(); " "; stringgrid_errormsg$()
' a grid without lines writes the byte-order mark alone
PRINTLN stringgrid_exportcsv(e#, "empty.csv", ",", 0); " "; file_getsize("empty.csv")

' the clipboard: all with the header line, the selection, one cell
PRINTLN stringgrid_copy(g#); " "; Show$(pastetext$())
PRINTLN stringgrid_copysel(g#); " "; stringgrid_error(); " "; stringgrid_errormsg$()
x# = stringgrid_selectcell#(g#, 1, 0)
PRINTLN stringgrid_copysel(g#); " "; pastetext$()
PRINTLN stringgrid_copycell(g#, 0, 0); " "; pastetext$(); " "; stringgrid_copycell(g#, 5, 0); " "; stringgrid_errormsg$()
PRINTLN stringgrid_copy(e#); " "; Show$(pastetext$())
' pasting from the selected row: one more row for two lines from the last
s$ = copytext$("p" + chr$(9) + "q" + chr$(9) + "dropped" + chr$(13) + chr$(10) + chr$(34) + "t" + chr$(9) + "u" + chr$(34))
x# = stringgrid_selectcell#(h#, 0, 1)
PRINTLN stringgrid_paste(h#); " "; stringgrid_rowcount(h#); " "; Show$(Dump$(h#))
n = stringgrid_clearrows(e#)
PRINTLN stringgrid_paste(e#); " "; Show$(Dump$(e#))
s$ = copytext$("cut" + chr$(13) + "here")
PRINTLN stringgrid_pastecell(h#, 1, 0); " "; stringgrid_cell$(h#, 1, 0); " "; stringgrid_pastecell(h#, 1, 9); " "; stringgrid_errormsg$()
