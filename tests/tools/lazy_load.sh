#!/usr/bin/env bash
# A program that reaches no GUI, timer or network built-in loads neither the
# extension nor the Qt GUI libraries nor libcurl; the first GUI built-in
# loads them, and the program goes on as before.
set -u
runner=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
cat >plain.bas <<'BAS'
d# = dict#()
d# = dict_set#(d#, "a", 0)
PRINTLN json_stringify$(json_parse#("[1, 2.5]")); " "; regex_match("b+", "abbc"); " "; len(b64encode$("xyz")); " "; dict_count(d#)
BAS
cat >window.bas <<'BAS'
PRINTLN "before"
f# = form#()
PRINTLN form_error(); " "; form_visible(f#)
BAS
loaded() {  # the shared objects a run of $1 loads, one a line
  LD_DEBUG=files QT_QPA_PLATFORM=offscreen "$runner" "$1" 2>&1 >"$1.out" |
    sed -n 's/.*file=\([^ ]*\) \[0\];  needed by.*/\1/p; s/.*file=\([^ ]*\) \[0\];  dynamically loaded by.*/\1/p' |
    xargs -n1 basename | sort -u
}
fail=0
plain=$(loaded plain.bas)
for lib in libtovik-ext.so libQt6Gui.so.6 libQt6Widgets.so.6 libcurl.so.4; do
  if grep -qx "$lib" <<<"$plain"; then
    echo "plain.bas loaded $lib"
    fail=1
  fi
done
[ "$(head -1 plain.bas.out)" = '[1,2.5] 1 4 1' ] || { echo "plain.bas printed:"; cat plain.bas.out; fail=1; }
window=$(loaded window.bas)
for lib in libtovik-ext.so libQt6Widgets.so.6; do
  grep -qx "$lib" <<<"$window" || { echo "window.bas did not load $lib"; fail=1; }
done
[ "$(head -2 window.bas.out | tr '\n' '|')" = 'before|0 0|' ] || { echo "window.bas printed:"; cat window.bas.out; fail=1; }
exit $fail
