#!/usr/bin/env bash
# Where the stack cannot hold what Qt needs to paint a window of many
# controls (a low hard stack limit), making one more control fails with the
# family's error, and the window still paints, resizes and frees: no count
# of controls ends the process. The bounds follow the stack the build
# needs: an 8 MB stack paints 20,000 buttons, a 4 MB one 8,000, and a
# window with a few controls is made on a stack of 512 KB.
set -u
runner=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cat >"$scratch/bound.bas" <<'BAS'
w# = form#("Bound", 800, 600)
x = form_show(w#)
n = 0
ok = 1
WHILE ok = 1 AND n < 60000
  b# = button#(w#, "B", (n MOD 200) * 4, int(n / 200) * 1.2, 80, 22)
  IF button_error() = 0 THEN
    n = n + 1
    last# = b#
  ELSE
    ok = 0
  ENDIF
WEND
PRINTLN "made "; n
PRINTLN button_errormsg$()
x = processmessages()
x# = form_width#(w#, 640)
x = processmessages()
PRINTLN "painted "; button_x(last#)
x = form_free(w#)
PRINTLN "freed"
BAS
# Panels each inside the last: Qt paints, shows and deletes nested widgets
# by recursion as well.
cat >"$scratch/nested.bas" <<'BAS'
w# = form#("Nested", 800, 600)
x = form_show(w#)
p# = w#
n = 0
ok = 1
WHILE ok = 1 AND n < 60000
  q# = panel#(p#, 1, 1, 700, 500)
  IF panel_error() = 0 THEN
    n = n + 1
    p# = q#
  ELSE
    ok = 0
  ENDIF
WEND
PRINTLN "made "; n
PRINTLN panel_errormsg$()
x = processmessages()
x# = form_width#(w#, 640)
x = processmessages()
PRINTLN "painted "; panel_x(p#)
x = form_free(w#)
PRINTLN "freed"
BAS
# A window of a few controls of several kinds, one nested with an effect.
cat >"$scratch/few.bas" <<'BAS'
w# = form#("Few", 400, 300)
errors = form_error()
FOR i = 1 TO 5
  b# = button#(w#, "Button", i * 10, i * 10, 80, 24)
  errors = errors + button_error()
NEXT
l# = label#(w#, "Label", 10, 100, 100, 20)
e# = edit#(w#, 10, 130, 100, 24, "Edit")
p# = panel#(w#, 150, 100, 200, 150)
g# = gaussblur#(p#)
b# = button#(p#, "Inside", 10, 10, 80, 24)
errors = errors + label_error() + edit_error() + panel_error() + button_error()
x = form_show(w#)
x = processmessages()
x# = form_width#(w#, 500)
x = processmessages()
PRINTLN "errors "; errors
x = form_free(w#)
PRINTLN "freed"
BAS
# Moves past the nesting bound fail like creation there, in every family:
# the object stays, and the family's error says why.
cat >"$scratch/moves.bas" <<'BAS'
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION
FUNCTION report$(code, msg$, parent#, expected#)
  RETURN str$(code) + " [" + msg$ + "] " + str$(same(parent#, expected#))
ENDFUNCTION

w# = form#("Moves", 400, 300)
x = form_show(w#)
' Panels each inside the last, to the bound: p1# is the deepest, p2# the
' one above it, and so on.
p1# = w#
p2# = w#
p3# = w#
p4# = w#
k = 0
ok = 1
WHILE ok = 1
  q# = panel#(p1#, 1, 1, 300, 200)
  IF panel_error() = 0 THEN
    k = k + 1
    p4# = p3#
    p3# = p2#
    p2# = p1#
    p1# = q#
  ELSE
    ok = 0
  ENDIF
WEND
PRINTLN "levels "; k
' Three levels: past the bound below p3#, within it below p4#.
r# = panel#(w#, 5, 5, 50, 50)
x# = panel#(panel#(r#, 1, 1, 40, 40), 1, 1, 30, 30)
x# = panel_parent#(r#, p3#)
PRINTLN "panel "; report$(panel_error(), panel_errormsg$(), panel_parent#(r#), w#)
x# = panel_parent#(r#, p4#)
PRINTLN "panel "; report$(panel_error(), panel_errormsg$(), panel_parent#(r#), p4#)
r# = layout#(w#, 5, 5, 50, 50)
x# = layout#(layout#(r#, 1, 1, 40, 40), 1, 1, 30, 30)
x# = layout_parent#(r#, p3#)
PRINTLN "layout "; report$(layout_error(), layout_errormsg$(), layout_parent#(r#), w#)
x# = layout_parent#(r#, p4#)
PRINTLN "layout "; report$(layout_error(), layout_errormsg$(), layout_parent#(r#), p4#)
' One level: past the bound below p1#, within it below p2#.
r# = button#(w#, "B", 5, 5, 50, 20)
x# = button_parent#(r#, p1#)
PRINTLN "button "; report$(button_error(), button_errormsg$(), button_parent#(r#), w#)
x# = button_parent#(r#, p2#)
PRINTLN "button "; report$(button_error(), button_errormsg$(), button_parent#(r#), p2#)
r# = label#(w#, "L", 5, 5, 50, 20)
x# = label_parent#(r#, p1#)
PRINTLN "label "; report$(label_error(), label_errormsg$(), label_parent#(r#), w#)
x# = label_parent#(r#, p2#)
PRINTLN "label "; report$(label_error(), label_errormsg$(), label_parent#(r#), p2#)
r# = rectangle#(w#, 30, 20)
x# = rectangle_parent#(r#, p1#)
PRINTLN "rectangle "; report$(rectangle_error(), rectangle_errormsg$(), rectangle_parent#(r#), w#)
x# = rectangle_parent#(r#, p2#)
PRINTLN "rectangle "; report$(rectangle_error(), rectangle_errormsg$(), rectangle_parent#(r#), p2#)
' The list box's own parent setter, and a family whose other failures end
' the run.
r# = listbox#(w#, 5, 5, 50, 50)
x# = listbox_parent#(r#, p1#)
PRINTLN "listbox "; report$(listbox_error(), listbox_errormsg$(), listbox_parent#(r#), w#)
x# = listbox_parent#(r#, p2#)
PRINTLN "listbox "; report$(listbox_error(), listbox_errormsg$(), listbox_parent#(r#), p2#)
r# = stringgrid#(w#, 5, 5, 50, 50)
x# = stringgrid_parent#(r#, p1#)
PRINTLN "stringgrid "; report$(stringgrid_error(), stringgrid_errormsg$(), stringgrid_parent#(r#), w#)
x# = stringgrid_parent#(r#, p2#)
PRINTLN "stringgrid "; report$(stringgrid_error(), stringgrid_errormsg$(), stringgrid_parent#(r#), p2#)
' An image keeps its bitmap inside it, which takes no level of its own.
r# = image#(w#, 5, 5, 50, 50)
x# = image_parent#(r#, p1#)
PRINTLN "image "; report$(image_error(), image_errormsg$(), image_parent#(r#), w#)
x# = image_parent#(r#, p2#)
PRINTLN "image "; report$(image_error(), image_errormsg$(), image_parent#(r#), p2#)
' Beside the deepest panel, where every control fits, an image is made
' too; effects take no level either: one on the deepest panel, and a panel
' with one moved beside it.
r# = image#(p2#, 1, 1, 20, 20)
PRINTLN "made image "; report$(image_error(), image_errormsg$(), image_parent#(r#), p2#)
r# = gaussblur#(p1#)
PRINTLN "made effect "; gaussblur_error(); " ["; gaussblur_errormsg$(); "]"
r# = panel#(w#, 5, 5, 50, 50)
x# = gaussblur#(r#)
x# = panel_parent#(r#, p2#)
PRINTLN "panel with an effect "; report$(panel_error(), panel_errormsg$(), panel_parent#(r#), p2#)
x = processmessages()
x = form_free(w#)
PRINTLN "freed"
BAS
fail=0
run() {  # $1: stack limit in KB, $2: program; output in $out, status in $rc
  out=$(cd "$scratch" && ulimit -s "$1" && "$runner" --wait 0 "$2" 2>"$scratch/stderr")
  rc=$?
}
report() {  # $1: what failed
  echo "$1: exit $rc, printed:"
  printf '%s\n' "$out" | head -20
  head -20 "$scratch/stderr"
  fail=1
}
# Fills a window (or a chain of panels) to its bound under a stack limit:
# the count made is what the message says (the window is one of the
# controls), at least `least`, and the window still paints and frees.
check() {  # $1: limit, $2: program, $3: family, $4: message up to the count, $5: its tail, $6: windows, $7: least
  run "$1" "$2"
  local made bound
  made=$(printf '%s\n' "$out" | sed -n 's/^made //p')
  bound=$(printf '%s\n' "$out" | sed -n "2s/^$3#: $4 \([0-9]*\) $5\$/\1/p")
  if [ $rc -ne 0 ] || [ -z "$made" ] || [ -z "$bound" ] || [ "$made" -ne $((bound - $6)) ] ||
     [ "$made" -lt "$7" ] || ! grep -q '^painted' <<<"$out" || ! grep -qx freed <<<"$out"; then
    report "$2 under $1 KB"
  fi
}
buttons="Too many controls: the stack can paint at most"
check 16384 bound.bas button "$buttons" "at once" 1 20000
check 8192 bound.bas button "$buttons" "at once" 1 20000
check 4096 bound.bas button "$buttons" "at once" 1 8000
check 16384 nested.bas panel "Nested too deeply: the stack can paint at most" levels 0 1
for limit in 8192 4096 1024 512; do
  run "$limit" few.bas
  if [ $rc -ne 0 ] || [ "$out" != "errors 0
freed" ]; then
    report "few.bas under $limit KB"
  fi
done
# The runner reads the program off the stack: a one-line program runs on
# a stack of 64 KB.
echo 'PRINTLN "hello"' >"$scratch/hello.bas"
run 64 hello.bas
if [ $rc -ne 0 ] || [ "$out" != hello ]; then
  report "hello.bas under 64 KB"
fi
run 16384 moves.bas
levels=$(printf '%s\n' "$out" | sed -n 's/^levels //p')
expected="levels $levels"
for family in panel layout button label rectangle listbox stringgrid image; do
  name=${family/rectangle/rect}
  expected+="
$family 2 [${name}_parent#: Nested too deeply: the stack can paint at most $levels levels] 1
$family 0 [] 1"
done
expected+="
made image 0 [] 1
made effect 0 []
panel with an effect 0 [] 1
freed"
if [ $rc -ne 0 ] || [ -z "$levels" ] || [ "$out" != "$expected" ]; then
  report "moves.bas under 16384 KB"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$out")
fi
exit $fail
