' Size limits at the ends of the integer range on a shown window (with a
' frame around its client area): any minimum at or below the smallest
' integer is no limit, and the size stays as set
f# = form#("limits", 300, 200)
x = form_show(f#)
x# = form_minwidth#(f#, -1E308)
x# = form_minheight#(f#, -2147483645)
PRINTLN form_minwidth(f#); " "; form_minheight(f#); " "; form_width(f#); " "; form_height(f#)
x# = form_constraints#(f#, -2147483645, -1E308, -1E308, -2147483645)
PRINTLN form_minwidth(f#); " "; form_minheight(f#); " "; form_maxwidth(f#); " "; form_maxheight(f#)
x# = form_size#(f#, 250, 150)
PRINTLN form_width(f#); " "; form_height(f#); " "; form_error()
x# = form_constraints#(f#, 400, 0, 0, 0)
PRINTLN form_minwidth(f#); " "; form_width(f#); " "; form_height(f#)
x = form_free(f#)
