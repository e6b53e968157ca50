#!/usr/bin/env bash
# A run ended by SIGTERM, SIGHUP or SIGINT (kill, timeout, a closed
# terminal, Ctrl+C) shuts down as after any run: the configuration it
# changed without saving is written, the console is printed, and the runner
# ends by that signal. Each program makes its change, writes a marker file
# and goes on: in a loop that processes no messages, in a wait, and in a
# timer that runs after the program's end.
set -u
runner=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home/Documents"
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config TMPDIR=$scratch
# Background jobs of a script ignore SIGINT unless they have their own
# process group.
set -m
head='c# = cfg_open#("./sig.ini")
x# = cfg_sets#(c#, "Step", "changed")
PRINTLN "changed"
x = file_writealltext("ready", "1")'
cat >"$scratch/loop.bas" <<BAS
$head
WHILE 1 = 1
WEND
BAS
cat >"$scratch/wait.bas" <<BAS
$head
pause(600000)
BAS
cat >"$scratch/timer.bas" <<BAS
FUNCTION Tick(t#)
ENDFUNCTION
$head
t# = timer_start#(timer_ontimer#(timer_interval#(timer#(), 20), "Tick"))
BAS
fail=0
check() {  # $1: signal, $2: program
  local dir=$scratch/$1-$2 pid status waited=0
  mkdir "$dir"
  (cd "$dir" && exec "$runner" --wait 600 "$scratch/$2.bas" >out 2>err) &
  pid=$!
  while [ ! -f "$dir/ready" ] && [ $waited -lt 600 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  sleep 0.2
  kill -s "$1" $pid
  # Bounded: the run must end on its own, well within the test's time.
  for _ in $(seq 600); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  kill -0 $pid 2>/dev/null && kill -s KILL $pid
  wait $pid
  status=$?
  local want=$((128 + $(kill -l "$1")))
  if [ $status -ne $want ] || ! grep -q '^Step=changed' "$dir/sig.ini" 2>/dev/null ||
     [ "$(head -1 "$dir/out")" != changed ]; then
    echo "$1 during $2.bas: exit $status (want $want), sig.ini:"
    cat "$dir/sig.ini" 2>/dev/null
    echo "printed:"
    cat "$dir/out" "$dir/err"
    fail=1
  fi
}
check TERM loop
check HUP loop
check TERM wait
check HUP timer
check INT loop
exit $fail
