' Long texts in every control that draws one: the controls draw only the
' beginning of such a text, but the program reads back the whole text,
' and a change beyond the part drawn is a change like any other
FUNCTION check(what$, got$, want$)
  IF got$ = want$ THEN
    PRINTLN what$; ": whole, "; len(got$)
  ELSE
    PRINTLN what$; ": differs, "; len(got$); " not "; len(want$)
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION Changed(o#)
  PRINTLN "  change "; edit_textlength(o#)
  RETURN 0
ENDFUNCTION

lines$ = mulstring$("abc def" + chr$(13) + chr$(10), 100000)
line$ = mulstring$("abc def ", 100000)
tail$ = lines$ + "end"
PRINTLN len(lines$); " "; len(line$)

w# = form#(lines$, 640, 480)
check("window caption", form_caption$(w#), lines$)
x# = form_caption#(w#, line$)
check("window caption set", form_caption$(w#), line$)

b# = button#(w#, 10, 10, 100, 30)
x# = button_text#(b#, lines$)
check("button", button_text$(b#), lines$)
s# = speedbutton#(w#, 120, 10, 100, 30)
x# = speedbutton_text#(s#, line$)
check("speed button", speedbutton_text$(s#), line$)
c# = checkbox#(w#, 230, 10, 100, 30)
x# = checkbox_text#(c#, lines$ + "&")
check("check box", checkbox_text$(c#), lines$ + "&")
r# = radiobutton#(w#, 340, 10, 100, 30)
x# = radiobutton_text#(r#, line$)
check("radio button", radiobutton_text$(r#), line$)
l# = label#(w#, lines$, 450, 10, 100, 30)
check("label", label_text$(l#), lines$)

lb# = listbox#(w#, 10, 50, 200, 100)
x = listbox_add(lb#, "short")
x = listbox_add(lb#, lines$)
i# = listbox_additem#(lb#, line$)
check("list entry", listbox_item$(lb#, 1), lines$)
check("list entry object", listboxitem_text$(i#), line$)
x# = listbox_itemindex#(lb#, 1)
check("list chosen", listbox_selected$(lb#), lines$)
PRINTLN "list index of "; listbox_indexof(lb#, lines$); " "; listbox_indexof(lb#, line$)
' a long entry made short again reads back short
x# = listbox_item#(lb#, 1, "again")
x# = listboxitem_text#(i#, "short too")
PRINTLN "list "; listbox_item$(lb#, 1); ", "; listbox_item$(lb#, 2)

cb# = combobox#(w#, 220, 50, 200, 30)
x = combobox_add(cb#, "short")
x = combobox_add(cb#, line$)
x = combobox_insert(cb#, 0, lines$)
x# = combobox_itemindex#(cb#, 0)
check("combo entry", combobox_item$(cb#, 0), lines$)
check("combo chosen", combobox_selected$(cb#), lines$)
PRINTLN "combo index of "; combobox_indexof(cb#, line$)
x# = combobox_item#(cb#, 2, "again")
PRINTLN "combo "; combobox_item$(cb#, 2)

g# = stringgrid#(w#, 10, 160, 400, 150)
x# = stringgrid_addcolumn#(g#, lines$, 0, 100)
x# = stringgrid_rowcount#(g#, 2)
x# = stringgrid_cell#(g#, 0, 1, line$)
check("grid header", stringgrid_columnheader$(g#, 0), lines$)
check("grid cell", stringgrid_cell$(g#, 0, 1), line$)

e# = edit#(w#, 10, 320, 200, 24)
x# = edit_prompt#(e#, line$)
check("edit prompt", edit_prompt$(e#), line$)
x# = edit_onchange#(e#, "Changed")
x# = edit_text#(e#, lines$)
check("edit text", edit_text$(e#), lines$)
' the same text again changes nothing; one that differs at its end only does
x# = edit_text#(e#, lines$)
x# = edit_text#(e#, tail$)
check("edit text", edit_text$(e#), tail$)
' a length limit counts the whole text, and cutting it is a change
x# = edit_maxlength#(e#, 50000)
check("edit cut", edit_text$(e#), left$(tail$, 50000))
x# = edit_text#(e#, line$)
check("edit cut again", edit_text$(e#), left$(line$, 50000))
x# = edit_maxlength#(e#, 0)
x# = edit_text#(e#, line$)
PRINTLN "edit length "; edit_textlength(e#)
' all of it shows and paints at once
x = form_show(w#)
x = processmessages()
PRINTLN "shown"
