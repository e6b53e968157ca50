#!/usr/bin/env bash
# The desktop on a real X server (Xvfb, no window manager), driven by
# xdotool as a user would: while a click function runs, clicks on two other
# buttons, a double click and a click in an edit box, typing and a click on
# a report button wait, and each arrives with its own place once the
# function has returned, the double click as one. Then the stop key ends
# the gestures it cuts: a button held while its mouse-down function loops
# is released after Esc, and a key whose function loops is followed by
# Ctrl+Break; neither release calls the program. Then rounds of clicks
# back and forth between three controls while a timer's function runs make
# no double click. Last, Esc ends a runaway SQL query and RUN works again,
# and SIGTERM ends the desktop with the archive a program left open
# completed. Last, on a desktop of its own, INPUT's dialogs leave the main
# window free: its stop key, its command line, and late answers dropped.
# Skipped (77) where Xvfb or xdotool is missing.
set -u
desktop=$(realpath "$1")
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
scratch=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# A display of our own.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
# A loaded machine can take long to start it.
for _ in $(seq 600); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$scratch/display")"

export HOME="$scratch/home"
mkdir -p "$HOME/Documents/TovikBasic"
log="$scratch/events.txt"
cat >"$HOME/Documents/TovikBasic/clicks.bas" <<BAS
FUNCTION say(t\$)
  x = file_appendalltext("$log", t\$ + chr\$(10))
ENDFUNCTION
FUNCTION slow(b#) LOCAL t
  x = say("start one")
  t = now()
  WHILE 86400000 * (now() - t) < 3000
  WEND
  x = say("click one")
ENDFUNCTION
FUNCTION clicked(b#)
  x = say("click " + button_text\$(b#))
ENDFUNCTION
FUNCTION md(b#, n, x, y, sh\$)
  x = say("down " + button_text\$(b#) + " " + str\$(x) + "," + str\$(y))
ENDFUNCTION
FUNCTION mu(b#, n, x, y, sh\$)
  x = say("up " + button_text\$(b#) + " " + str\$(x) + "," + str\$(y))
ENDFUNCTION
FUNCTION report(b#)
  x = say("edit [" + edit_text\$(e#) + "]")
ENDFUNCTION
FUNCTION emouse(e#, n, x, y, sh\$)
  x = say("mouse edit")
ENDFUNCTION
FUNCTION eclick(e#)
  x = say("click edit")
ENDFUNCTION
FUNCTION edbl(e#)
  x = say("dbl edit")
ENDFUNCTION
FUNCTION hang(b#, n, x, y, sh\$)
  x = say("down hang")
  WHILE 1 = 1
  WEND
ENDFUNCTION
FUNCTION key(e#, k, c\$, s\$)
  x = say("key " + str\$(k))
  WHILE k = 65
  WEND
ENDFUNCTION
FUNCTION keyup(e#, k, c\$, s\$)
  x = say("key up " + str\$(k))
ENDFUNCTION
w# = form#("Clicks", 400, 200)
b1# = button#(w#, "One", 10, 10, 110, 30)
b2# = button#(w#, "Two", 140, 10, 110, 30)
b3# = button#(w#, "Three", 270, 10, 110, 30)
e# = edit#(w#, 10, 70, 250, 26, "")
b4# = button#(w#, "Report", 270, 70, 110, 30)
b5# = button#(w#, "Hang", 10, 120, 110, 30)
e2# = edit#(w#, 140, 120, 240, 26, "")
x# = button_onclick#(b1#, "slow")
x# = button_onclick#(b2#, "clicked")
x# = button_onclick#(b3#, "clicked")
x# = button_onclick#(b4#, "report")
x# = button_onmousedown#(b2#, "md")
x# = button_onmouseup#(b2#, "mu")
x# = button_onmousedown#(b3#, "md")
x# = button_onmouseup#(b3#, "mu")
x# = edit_onmousedown#(e#, "emouse")
x# = edit_onmouseup#(e#, "emouse")
x# = edit_onclick#(e#, "eclick")
x# = edit_ondblclick#(e#, "edbl")
x# = button_onmousedown#(b5#, "hang")
x# = button_onmouseup#(b5#, "mu")
x# = button_onclick#(b5#, "clicked")
x# = edit_onkeydown#(e2#, "key")
x# = edit_onkeyup#(e2#, "keyup")
x = form_show(w#)
BAS

waitfor() {  # waitfor <seconds> <command...>
  local limit=$(($1 * 10))
  shift
  for _ in $(seq "$limit"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

QT_QPA_PLATFORM=xcb "$desktop" >"$scratch/desktop.txt" 2>&1 &
desktop_pid=$!
pids+=($desktop_pid)
waitfor 60 xdotool search --name '^Tovik BASIC$' || { echo "the desktop did not start"; exit 1; }
main=$(xdotool search --name '^Tovik BASIC$' | head -1)
# Loads and runs a program from the main window; prints the id of its
# window once it shows.
run_program() {  # run_program <program> <window title>
  xdotool windowfocus "$main" 2>/dev/null
  sleep 0.5
  xdotool type --delay 30 "load $1"
  xdotool key Return
  sleep 0.5
  xdotool type --delay 30 "run"
  xdotool key Return
  waitfor 60 xdotool search --name "^$2\$" || return 1
  sleep 1
  xdotool search --name "^$2\$" | head -1
}
sleep 0.5
win=$(run_program clicks Clicks) || { echo "the program's window did not show"; exit 1; }
click() {
  xdotool mousemove --window "$win" "$1" "$2"
  sleep 0.1
  xdotool click 1
  sleep 0.1
}
click 65 25
waitfor 60 grep -q "start one" "$log" || { echo "One's function did not start"; exit 1; }
click 195 25
click 325 25
xdotool mousemove --window "$win" 200 83
sleep 0.1
xdotool click --repeat 2 --delay 80 1
sleep 0.6
click 100 83
xdotool type --delay 30 "xyz"
click 325 85
waitfor 60 grep -q "edit \[" "$log"
# Held through Esc: the function stopped, the release comes after.
xdotool mousemove --window "$win" 65 135
sleep 0.1
xdotool mousedown 1
waitfor 60 grep -q "down hang" "$log"
xdotool key Escape
sleep 0.5
xdotool mouseup 1
sleep 0.2
click 250 133
xdotool key a
waitfor 60 grep -q "key 65" "$log"
# Ctrl's press waits and is dropped by the stop it makes.
xdotool key ctrl+Pause
sleep 0.5
xdotool key b
waitfor 60 grep -q "key up 66" "$log"
expected="start one
click one
down Two 55,15
up Two 55,15
click Two
down Three 55,15
up Three 55,15
click Three
mouse edit
mouse edit
click edit
dbl edit
mouse edit
mouse edit
mouse edit
click edit
edit [xyz]
down hang
key 65
key 66
key up 66"
if [ "$(cat "$log" 2>/dev/null)" != "$expected" ]; then
  diff -u <(printf '%s\n' "$expected") "$log"
  echo "--- desktop output:"
  cat "$scratch/desktop.txt"
  exit 1
fi

# Rounds of clicks back and forth while a timer's function runs most of
# the time: A, B, A, the memo and B, each click followed by two keys, then
# a click on Report. The presses wait, and some are handed on between the
# platform's presses; none may become a double click, which would select
# the word typed before and let the next keys replace it. The second half
# of the rounds has a mouse-down function that works 20 ms, which hands
# the waiting presses on a few at a time.
rounds="$scratch/rounds.txt"
each=12
cat >"$HOME/Documents/TovikBasic/rounds.bas" <<BAS
FUNCTION say(t\$)
  x = file_appendalltext("$rounds", t\$ + chr\$(10))
ENDFUNCTION
FUNCTION tick(t#) LOCAL s
  s = now()
  WHILE 86400000 * (now() - s) < 300
  WEND
ENDFUNCTION
FUNCTION nm\$(c#) LOCAL r\$
  r\$ = "memo"
  IF number(c#) = number(a#) THEN r\$ = "A"
  IF number(c#) = number(b#) THEN r\$ = "B"
  RETURN r\$
ENDFUNCTION
FUNCTION md(c#, n, x, y, sh\$) LOCAL s
  x = say("down " + nm\$(c#))
  s = now()
  WHILE 86400000 * (now() - s) < work
  WEND
ENDFUNCTION
FUNCTION dbl(c#)
  x = say("dblclick " + nm\$(c#))
ENDFUNCTION
FUNCTION report(r#)
  x = say("texts " + edit_text\$(a#) + " " + edit_text\$(b#) + " " + memo_text\$(m#))
  x# = edit_text#(a#, "")
  x# = edit_text#(b#, "")
  x# = memo_text#(m#, "")
  played = played + 1
  IF played = $each THEN work = 20
ENDFUNCTION
work = 0
played = 0
w# = form#("ABA", 420, 260)
a# = edit#(w#, 10, 10, 250, 26, "")
m# = memo#(w#, 10, 50, 300, 100)
b# = edit#(w#, 10, 160, 250, 26, "")
r# = button#(w#, "Report", 280, 10, 120, 26)
x# = edit_onmousedown#(a#, "md")
x# = edit_onmousedown#(b#, "md")
x# = memo_onmousedown#(m#, "md")
x# = edit_ondblclick#(a#, "dbl")
x# = edit_ondblclick#(b#, "dbl")
x# = memo_ondblclick#(m#, "dbl")
x# = button_onclick#(r#, "report")
x = form_show(w#)
t# = timer_start#(timer_ontimer#(timer_interval#(timer#(), 30), "tick"))
BAS
aba=$(run_program rounds ABA) || { echo "the rounds' window did not show"; exit 1; }
reported() { [ "$(grep -c texts "$rounds" 2>/dev/null)" -ge "$1" ]; }
expected=""
for played in $(seq $((2 * each))); do
  # One xdotool call for each click and its keys, at a user's pace; the
  # report comes after them all, in its turn.
  xdotool mousemove --window "$aba" 100 23 click 1 type ab
  xdotool mousemove --window "$aba" 100 173 click 1 type cd
  xdotool mousemove --window "$aba" 100 23 click 1 type ef
  xdotool mousemove --window "$aba" 100 100 click 1 type gh
  xdotool mousemove --window "$aba" 100 173 click 1 type ij
  xdotool mousemove --window "$aba" 340 23 click 1
  waitfor 30 reported "$played"
  expected+="down A
down B
down A
down memo
down B
texts abef cdij gh
"
done
if [ "$(cat "$rounds")" != "${expected%$'\n'}" ]; then
  diff -u <(printf '%s' "$expected") "$rounds"
  echo "$(grep '^texts' "$rounds" | grep -vc '^texts abef cdij gh$') of $((2 * each)) rounds lost a text"
  echo "--- desktop output:"
  cat "$scratch/desktop.txt"
  exit 1
fi

# A runaway SQL statement ends at the stop key, and so do a regular-
# expression search that backtracks at every place it may start (about a
# minute over 200,000 letters) and one whose optional assertions double its
# paths at every place (forever over 300 letters), the latter within half a
# second: the command line typed then is the desktop's again. RUN works
# again. Then a program leaves an
# archive open, and SIGTERM completes it as the desktop ends by the signal.
marks="$scratch/marks.txt"
cat >"$HOME/Documents/TovikBasic/runaway.bas" <<BAS
x = file_appendalltext("$marks", "query" + chr\$(10))
db# = sql_open#()
q# = sql_query#(db#, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c")
a# = sql_fetchall#(q#)
x = file_appendalltext("$marks", "went on" + chr\$(10))
BAS
cat >"$HOME/Documents/TovikBasic/backtrack.bas" <<BAS
a\$ = "a"
FOR i = 1 TO 18
  a\$ = a\$ + a\$
NEXT
x = file_appendalltext("$marks", "regex" + chr\$(10))
n = regex_count("(?=(a+))\\1\\d", mid\$(a\$, 1, 200000))
x = file_appendalltext("$marks", "searched" + chr\$(10))
BAS
cat >"$HOME/Documents/TovikBasic/assertions.bas" <<BAS
x = file_appendalltext("$marks", "assertions" + chr\$(10))
n = regex_count(mulstring\$("(?=a)?", 40) + "[bc]", mulstring\$("a", 300))
x = file_appendalltext("$marks", "searched" + chr\$(10))
BAS
cat >"$HOME/Documents/TovikBasic/archive.bas" <<BAS
z# = zipcreate#("$scratch/left.zip")
x = zipaddstr(z#, "first entry", "first.txt")
x = file_appendalltext("$marks", "archive " + str\$(ziperror()) + chr\$(10))
BAS
run_command() {  # run_command <text>: typed on the main window's command line
  xdotool windowactivate "$main" 2>/dev/null || xdotool windowfocus "$main" 2>/dev/null
  sleep 0.5
  xdotool type --delay 30 "$1"
  xdotool key Return
}
run_command "load runaway"
sleep 0.5
run_command "run"
waitfor 60 grep -q "^query" "$marks" || { echo "the runaway program did not start"; exit 1; }
sleep 1
xdotool key Escape
sleep 1
run_command "load backtrack"
sleep 0.5
run_command "run"
waitfor 60 grep -q "^regex" "$marks" || { echo "the search program did not start"; exit 1; }
sleep 1
xdotool key Escape
sleep 1
run_command "load assertions"
sleep 0.5
run_command "run"
waitfor 60 grep -q "^assertions" "$marks" || { echo "the assertions program did not start"; exit 1; }
sleep 1
xdotool key Escape
# run_command types half a second after it is called.
run_command "load archive"
sleep 0.5
run_command "run"
waitfor 60 grep -q "^archive" "$marks" || {
  echo "RUN did not work after the stop:"
  cat "$marks" "$scratch/desktop.txt"
  exit 1
}
kill -TERM "$desktop_pid"
for _ in $(seq 300); do kill -0 "$desktop_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$desktop_pid" 2>/dev/null; then
  echo "the desktop did not end at SIGTERM"
  exit 1
fi
archive=$(python3 -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).read("first.txt").decode())' \
  "$scratch/left.zip" 2>&1)
if [ "$(cat "$marks")" != "query
regex
assertions
archive 0" ] || [ "$archive" != "first entry" ] || ls -A "$scratch" | grep -q '^\.left\.zip'; then
  echo "after the stop key and SIGTERM: marks, then the archive:"
  cat "$marks"
  echo "$archive"
  ls -A "$scratch"
  cat "$scratch/desktop.txt"
  exit 1
fi
# INPUT's dialogs leave the main window free. A program asks and loops:
# Esc in the main window stops it, the dialog still open. The command line
# then loads and runs a program that asks again and ends. OK in its dialog
# calls its function; OK in the first one, whose engine that RUN rebuilt,
# does nothing, and the desktop goes on: RUN works again, and BYE with a
# question open ends it cleanly.
answers="$scratch/answers.txt"
ticks="$scratch/ticks.txt"
cat >"$HOME/Documents/TovikBasic/askloop.bas" <<BAS
FUNCTION got(n)
  x = file_appendalltext("$answers", "got " + str\$(n) + chr\$(10))
ENDFUNCTION
INPUT "First", "Number?", 5, got
t = now()
WHILE 1 = 1
  IF 86400000 * (now() - t) > 100 THEN
    x = file_appendalltext("$ticks", "tick" + chr\$(10))
    t = now()
  ENDIF
WEND
BAS
cat >"$HOME/Documents/TovikBasic/askend.bas" <<BAS
FUNCTION said\$(t\$)
  x = file_appendalltext("$answers", "said " + t\$ + chr\$(10))
ENDFUNCTION
INPUT "Second", "Text?", "x", said\$
x = file_appendalltext("$answers", "asked" + chr\$(10))
BAS
cat >"$HOME/Documents/TovikBasic/after.bas" <<BAS
x = file_appendalltext("$answers", "after" + chr\$(10))
INPUT "Third", "Number?", 1, got
FUNCTION got(n)
  x = file_appendalltext("$answers", "got " + str\$(n) + chr\$(10))
ENDFUNCTION
BAS
QT_QPA_PLATFORM=xcb "$desktop" >"$scratch/asking.txt" 2>&1 &
asking_pid=$!
pids+=($asking_pid)
waitfor 60 xdotool search --onlyvisible --name '^Tovik BASIC$' || { echo "the desktop did not start again"; exit 1; }
main=$(xdotool search --onlyvisible --name '^Tovik BASIC$' | head -1)
ask_failed() {
  echo "$1; answers, then the desktop's output:"
  cat "$answers" 2>/dev/null
  cat "$scratch/asking.txt"
  exit 1
}
dialog() { xdotool search --onlyvisible --name "^$1\$" | head -1; }
answer() {  # answer <dialog title> <text>: typed into the dialog, then Enter
  local d
  d=$(dialog "$1")
  [ -n "$d" ] || ask_failed "no dialog $1"
  xdotool windowactivate "$d" 2>/dev/null || xdotool windowfocus "$d" 2>/dev/null
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 30 "$2"
  xdotool key Return
  sleep 0.5
}
sleep 0.5
run_command "load askloop"
sleep 0.5
run_command "run"
waitfor 60 grep -q tick "$ticks" || ask_failed "the asking program did not loop"
waitfor 10 dialog First || ask_failed "the first dialog did not show"
xdotool windowactivate "$main" 2>/dev/null || xdotool windowfocus "$main" 2>/dev/null
sleep 0.5
xdotool key Escape
sleep 1
counted=$(wc -l <"$ticks")
sleep 1
[ "$(wc -l <"$ticks")" = "$counted" ] || ask_failed "Esc in the main window did not stop the loop"
run_command "load askend"
sleep 0.5
run_command "run"
waitfor 30 grep -q asked "$answers" || ask_failed "the command line did not run a program with a dialog open"
waitfor 10 dialog Second || ask_failed "the second dialog did not show"
answer Second "typed"
answer First 9
run_command "load after"
sleep 0.5
run_command "run"
waitfor 30 grep -q after "$answers" || ask_failed "RUN did not work after the late answer"
waitfor 10 dialog Third || ask_failed "the third dialog did not show"
run_command "bye"
for _ in $(seq 300); do kill -0 "$asking_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$asking_pid" 2>/dev/null && ask_failed "BYE with a dialog open did not end the desktop"
wait "$asking_pid"
status=$?
[ "$status" = 0 ] || ask_failed "the desktop ended with status $status"
[ "$(cat "$answers")" = "asked
said typed
after" ] || ask_failed "the answers went wrong"
# An archive that a stopped run left open holds its file until the desktop
# ends: a run stopped by Esc while it adds a big file leaves its archive
# open, a later run that makes an archive on the same path is refused
# (zipcreate# 3, then zipclose 0 with code 1) and so is a text written
# there (ioerror 10); BYE then completes the first archive. No archive
# closed with success is lost.
held="$scratch/held.zip"
hmarks="$scratch/heldmarks.txt"
truncate -s 400M "$scratch/big.bin"  # sparse: quick to read, slow enough to pack
cat >"$HOME/Documents/TovikBasic/heldadd.bas" <<BAS
z# = zipcreate#("$held")
x = zipaddstr(z#, "first entry", "first.txt")
x = file_appendalltext("$hmarks", "adding" + chr\$(10))
n = 0
WHILE 1 = 1
  n = n + 1
  x = zipadd(z#, "$scratch/big.bin", "big" + str\$(n) + ".bin")
WEND
BAS
cat >"$HOME/Documents/TovikBasic/heldagain.bas" <<BAS
z# = zipcreate#("$held")
e = ziperror()
x = zipaddstr(z#, "second entry", "second.txt")
c = zipclose(z#)
x = file_appendalltext("$hmarks", "again " + str\$(e) + " " + str\$(c) + " " + str\$(ziperror()) + chr\$(10))
x = file_writealltext("$held", "text")
x = file_appendalltext("$hmarks", "text " + str\$(x) + " " + str\$(ioerror()) + chr\$(10))
BAS
QT_QPA_PLATFORM=xcb "$desktop" >"$scratch/desktop2.txt" 2>&1 &
desktop_pid=$!
pids+=($desktop_pid)
waitfor 60 xdotool search --name '^Tovik BASIC$' || { echo "the desktop did not start again"; exit 1; }
main=$(xdotool search --name '^Tovik BASIC$' | head -1)
sleep 0.5
run_command "load heldadd"
sleep 0.5
run_command "run"
waitfor 60 grep -q "^adding" "$hmarks" || { echo "the archive program did not start"; exit 1; }
sleep 1
xdotool key Escape
sleep 1
run_command "load heldagain"
sleep 0.5
run_command "run"
waitfor 60 grep -q "^text" "$hmarks" || { echo "the second archive program did not run"; cat "$scratch/desktop2.txt"; exit 1; }
run_command "bye"
for _ in $(seq 300); do kill -0 "$desktop_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$desktop_pid" 2>/dev/null; then
  echo "the desktop did not end at BYE"
  exit 1
fi
archive=$(python3 -c '
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(z.testzip(), z.read("first.txt").decode(), "second.txt" in z.namelist())' "$held" 2>&1)
if [ "$(cat "$hmarks")" != "adding
again 3 0 1
text 0 10" ] || [ "$archive" != "None first entry False" ] || ls -A "$scratch" | grep -q '^\.held\.zip'; then
  echo "an archive left open by a stopped run, its path written again, then BYE: marks, then the archive:"
  cat "$hmarks"
  echo "$archive"
  ls -A "$scratch"
  cat "$scratch/desktop2.txt"
  exit 1
fi
rm -f "$scratch/big.bin"

echo "the waiting input arrived as it came; the stop ended the gestures it cut; no press became a double click;" \
  "the stop key ended a runaway query and a search; SIGTERM completed an open archive;" \
  "INPUT's dialogs left the main window free, and a late answer did nothing;" \
  "an archive left open held its file until BYE completed it"
