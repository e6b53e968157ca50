#!/usr/bin/env bash
# Where the stack cannot hold what Qt needs to paint a window of many
# controls (a low hard stack limit), making one more control fails with the
# family's error, and the window still paints, resizes and frees: no count
# of controls ends the process.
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
fail=0
check() {  # $1: program, $2: family, $3: the bound, $4: its message
  local out rc expected
  out=$(cd "$scratch" && ulimit -s 16384 && "$runner" --wait 0 "$1" 2>"$scratch/stderr")
  rc=$?
  expected="made $3
$2#: $4
painted"
  if [ $rc -ne 0 ] || [ "$(printf '%s\n' "$out" | head -3 | sed 's/^painted.*/painted/')" != "$expected" ] ||
     ! grep -qx freed <<<"$out"; then
    echo "$1: exit $rc, printed:"
    printf '%s\n' "$out" | head -20
    head -20 "$scratch/stderr"
    fail=1
  fi
}
# 16 MiB of stack: half for siblings (less 2 MiB) at 1 KiB each (the window
# is one), half for levels at 8 KiB each.
check bound.bas button 6143 "Too many controls: the stack can paint at most 6144 at once"
check nested.bas panel 1024 "Nested too deeply: the stack can paint at most 1024 levels"
exit $fail
