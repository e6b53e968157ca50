#!/usr/bin/env bash
# A run ended by SIGTERM, SIGHUP or SIGINT (kill, timeout, a closed
# terminal, Ctrl+C) shuts down as after any run: the configuration it
# changed without saving is written, an archive still being written is
# completed, the console is printed, and the runner ends by that signal.
# Each program makes its change, writes a marker file and goes on: in a
# loop that processes no messages, in a wait, in a timer that runs after
# the program's end, in a modal window's wait, in a runaway SQL statement,
# while it adds to an archive. A signal while the runner waits for its
# input from a FIFO or a pipe ends it before the program starts.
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
PRINTLN "changed"'
ready='x = file_writealltext("ready", "1")'
cat >"$scratch/loop.bas" <<BAS
$head
$ready
WHILE 1 = 1
WEND
BAS
cat >"$scratch/wait.bas" <<BAS
$head
$ready
pause(600000)
BAS
cat >"$scratch/timer.bas" <<BAS
FUNCTION Tick(t#)
ENDFUNCTION
$head
$ready
t# = timer_start#(timer_ontimer#(timer_interval#(timer#(), 20), "Tick"))
BAS
# The marker comes from a timer inside the modal wait, which then stops:
# nothing else wakes the wait. The window refuses to close.
cat >"$scratch/modal.bas" <<BAS
FUNCTION Tick(t#) LOCAL x, x#
  x# = timer_stop#(t#)
  $ready
ENDFUNCTION
FUNCTION Refuse(f#)
  RETURN 0
ENDFUNCTION
$head
f# = form_onclosequery#(form#("Dialog", 200, 100), "Refuse")
t# = timer_start#(timer_ontimer#(timer_interval#(timer#(), 50), "Tick"))
PRINTLN form_showmodal(f#)
BAS
# The same window opened from a timer's function after the program's end:
# no other timer calls the program meanwhile, so the marker comes first.
cat >"$scratch/modaltimer.bas" <<BAS
FUNCTION Tick(t#) LOCAL f#, x, x#
  x# = timer_stop#(t#)
  f# = form#("Dialog", 200, 100)
  $ready
  PRINTLN form_showmodal(f#)
ENDFUNCTION
$head
t# = timer_start#(timer_ontimer#(timer_interval#(timer#(), 20), "Tick"))
BAS
cat >"$scratch/sql.bas" <<BAS
$head
db# = sql_open#()
$ready
q# = sql_query#(db#, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c")
PRINTLN json_stringify\$(sql_fetchall#(q#))
BAS
cat >"$scratch/zip.bas" <<BAS
$head
z# = zipcreate#("./a.zip")
x = zipaddstr(z#, "first entry", "first.txt")
$ready
WHILE 1 = 1
  x = zipaddstr(z#, "more", "m.txt")
WEND
BAS
# Reads an archive back: its entry count and first entry.
cat >"$scratch/zipread.bas" <<'BAS'
z# = zipopen#("./a.zip")
PRINTLN ziperror()
IF zipcount(z#) > 1 THEN PRINTLN "entries"
PRINTLN zipread$(z#, "first.txt")
BAS
fail=0
report() {  # $1: what, then files to show
  local what=$1
  shift
  echo "$what"
  for f in "$@"; do
    echo "--- $f:"
    cat "$f" 2>/dev/null
  done
  fail=1
}
# Waits for the runner to end on its own, well within the test's time;
# sets status to its exit status.
ended() {  # $1: pid
  for _ in $(seq 600); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && kill -s KILL "$1"
  wait "$1"
  status=$?
}
# Waits at most $1 tenths of a second for the run $pid in $dir to write
# its marker.
ready_within() {
  local waited=0
  while [ ! -f "$dir/ready" ] && [ $waited -lt $(($1 * 10)) ] && kill -0 "$pid" 2>/dev/null; do
    sleep 0.01
    waited=$((waited + 1))
  done
}
# The time process $1 has spent in user mode, in milliseconds.
clock_ticks=$(getconf CLK_TCK)
user_ms() {
  local stat
  read -ra stat <"/proc/$1/stat" 2>/dev/null || return 1
  echo $((stat[13] * 1000 / clock_ticks))
}
# $1: signal, $2: program; $3: the state the run leaves (zip archives: the
# file a.zip holds before, "" for none); $4: a limit on the size of the
# files written, in KiB, that makes the archive's completion fail.
check() {
  local dir=$scratch/$1-$2${4:+-limited} pid status
  mkdir "$dir"
  [ -n "${3:-}" ] && printf '%s' "$3" >"$dir/a.zip"
  (
    cd "$dir" || exit
    if [ -n "${4:-}" ]; then
      trap '' XFSZ
      ulimit -f "$4"
    fi
    exec "$runner" --wait 600 "$scratch/$2.bas" >out 2>err
  ) &
  pid=$!
  ready_within 600
  sleep 0.3
  kill -s "$1" $pid
  ended $pid
  local want=$((128 + $(kill -l "$1")))
  if [ "$status" -ne $want ] || ! grep -q '^Step=changed' "$dir/sig.ini" 2>/dev/null ||
     [ "$(head -1 "$dir/out")" != changed ]; then
    report "$1 during $2.bas: exit $status (want $want)" "$dir/sig.ini" "$dir/out" "$dir/err"
  fi
  case $2 in
    zip)
      local left got
      left=$(cd "$dir" && ls -A | grep -v -x -e a.zip -e sig.ini -e out -e err -e ready)
      if [ -n "${4:-}" ]; then
        printf '%s' "$3" | cmp -s - "$dir/a.zip" && [ -z "$left" ] ||
          report "$1 during $2.bas, its completion failing: a.zip is not the old file, left [$left]"
      else
        got=$(cd "$dir" && "$runner" "$scratch/zipread.bas" 2>&1)
        [ "$got" = $'0\nentries\nfirst entry' ] && [ -z "$left" ] ||
          report "$1 during $2.bas: the archive reads [$got], left [$left]"
      fi
      ;;
  esac
}
# $1: signal; $2: how the input comes: a FIFO nobody opens, or a pipe whose
# writer holds it open for a minute.
check_input() {
  local dir=$scratch/$1-input-$2 pid status
  mkdir "$dir"
  case $2 in
    fifo)
      mkfifo "$dir/in.fifo"
      (cd "$dir" && exec "$runner" --input in.fifo "$scratch/loop.bas" >out 2>err) &
      ;;
    pipe)
      (cd "$dir" && exec "$runner" --input <(exec 2>/dev/null; sleep 60; echo answer) "$scratch/loop.bas" >out 2>err) &
      ;;
  esac
  pid=$!
  sleep 0.5
  kill -s "$1" $pid
  ended $pid
  local want=$((128 + $(kill -l "$1")))
  if [ "$status" -ne $want ] || [ -e "$dir/sig.ini" ] || [ -e "$dir/ready" ] || grep -q changed "$dir/out"; then
    report "$1 while the input waits on a $2: exit $status (want $want), the program started:" \
      "$dir/sig.ini" "$dir/out" "$dir/err"
  fi
}
check TERM loop
check HUP loop
check TERM wait
check HUP timer
check INT loop
check TERM modal
check HUP modaltimer
check TERM sql
check INT sql
check TERM zip
check HUP zip "old archive"
check INT zip "old archive" 1
# A regular-expression search that no check inside PCRE2 can reach ends
# within half a second of the signal, whatever the pattern: one that
# backtracks at every place it may start (about a minute over 200,000
# letters), also after (*UTF), (*COMMIT), (*NO_JIT) or a long cheap
# stretch; one costly start that holds the whole search; a short text
# searched in cubic time; a run of surrogate pairs or CR LF pairs; a
# pattern too large to compile with callouts; searches that read the rest
# of the text many times at every start without spending PCRE2's match
# limit (optional lookaheads over .*, after cheap starts too, \X over flag
# pairs, each of which looks back over the flags before it); optional
# assertions that double the paths at every start, which PCRE2's match
# limit does not count; a long pattern over a short text; a hundred
# lookaheads over a long one.
# So does a program that holds many JSON values, leaving them to the
# system rather than freeing them one by one: its end after the signal
# takes about what the end of a program holding a few takes, well under
# the time the program itself measures for freeing as many (in a build
# where freeing is slow enough to tell, such as the sanitizer's).
regex_program() {  # $1: program, $2: pattern, $3: the text (200,000 letters by default)
  cat >"$scratch/$1.bas" <<BAS
$head
a\$ = ${3:-string\$(200000, 97)}
$ready
PRINTLN regex_count("$2", a\$)
PRINTLN "searched"
BAS
}
regex_program regex '(?=(a+))\1\d'
regex_program regex_utf '(*UTF)(?=(a+))\1\d'
regex_program regex_commit '(?=(a+))\1\d|b(*COMMIT)c'
regex_program regex_nojit '(*NO_JIT)(?=(a+))\1\d'
regex_program regex_turn '(?=(a+))\1\d' 'string$(1000000, 98) + string$(200000, 97)'
regex_program regex_one_start '(?:(?=(a+))\1\d|a)++'
regex_program regex_short '(a+?)\1*+\d' 'string$(3800, 97)'
regex_program regex_pairs '([\s\S]{1,3000}?)(Q)' 'mulstring$(mulstring$(chr$(55357) + chr$(56832), 1024), 1024) + "Q"'
regex_program regex_crlf '([\s\S]{1,3000}?)(Q)' 'mulstring$(mulstring$(chr$(13) + chr$(10), 1024), 1024) + "Q"'
regex_program regex_large '(?=(a+))\1\d|\Gx" + mulstring$("yz", 7500) + "'
regex_program regex_lookaheads "$(printf '(?=.*z)?%.0s' $(seq 24))[bc]" 'string$(10300, 97)'
regex_program regex_after_cheap "a$(printf '(?=.*z)?%.0s' $(seq 24))[bc]" 'string$(100000, 98) + string$(10300, 97)'
regex_program regex_reads '(?=[^z]*+z)?(?=[^y]*+y)?(?=[^x]*+x)?[bc]' 'string$(20600, 97)'
regex_program regex_flags '(?=\\X*+\\z)(?=\\X*+\\z)(?=\\X*+z)' \
  'mulstring$(chr$(55356) + chr$(56811) + chr$(55356) + chr$(56823), 650) + "Y"'
regex_program regex_assertions "$(printf '(?=a)?%.0s' $(seq 40))[bc]" 'string$(300, 97)'
regex_program regex_lookbehinds "$(printf '(?<=a)?%.0s' $(seq 40))[bc]" 'string$(300, 97)'
regex_program regex_long_pattern "$(printf '(?=[^z]*+z)?%.0s' $(seq 3000))b[xy]" 'string$(406, 98)'
regex_program regex_hundred "$(printf '(?=.*z)?%.0s' $(seq 100))[bc]" 'string$(250000, 97)'
for size in 19 1; do
  cat >"$scratch/json$size.bas" <<BAS
$head
q\$ = chr\$(34)
s\$ = "{" + q\$ + "a" + q\$ + ":1},"
FOR i = 1 TO $size
  s\$ = s\$ + s\$
NEXT
s\$ = "[" + s\$ + "1]"
kept# = json_parse#(s\$)
gone# = json_parse#("{" + q\$ + "b" + q\$ + ":" + s\$ + "}")
t = now()
x# = json_remove#(gone#, "b")
x = file_writealltext("free-ms", str\$(millisecondsbetween(now(), t)))
$ready
WHILE 1 = 1
WEND
BAS
done
# Runs $2.bas in $dir and, $3 seconds after it is ready (or once the
# command $3 returns), sends it signal $1; sets ms to the time from the
# signal to the end (at most $4 ms, then the runner is killed), user_after
# to the time it spent in user mode meanwhile and status to its exit status.
signal_when_ready() {
  local pid t0 user now
  mkdir "$dir"
  (cd "$dir" && exec "$runner" --wait 600 "$scratch/$2.bas" >out 2>err) &
  pid=$!
  ready_within 1200
  if [[ $3 =~ ^[0-9.]+$ ]]; then sleep "$3"; else "$3"; fi
  user=$(user_ms $pid) user_after=0 t0=$(date +%s%N)
  kill -s "$1" $pid
  while now=$(user_ms $pid) && kill -0 $pid 2>/dev/null && [ $(( ($(date +%s%N) - t0) / 1000000 )) -lt "$4" ]; do
    user_after=$((now - ${user:-now}))
    sleep 0.02
  done
  ms=$(( ($(date +%s%N) - t0) / 1000000 ))
  kill -0 $pid 2>/dev/null && kill -s KILL $pid
  wait $pid
  status=$?
}
# $1: signal, $2: program; sets ms to the time from the signal to the end
# (at most $3 ms, then the runner is killed) and dir to the run's folder.
ended_after() {
  local status want=$((128 + $(kill -l "$1")))
  dir=$scratch/$1-$2-prompt
  signal_when_ready "$1" "$2" 0.3 "$3"
  if [ "$status" -ne $want ] || ! grep -q '^Step=changed' "$dir/sig.ini" 2>/dev/null ||
     [ "$(cat "$dir/out")" != changed ]; then
    report "$1 during $2.bas: exit $status (want $want) after $ms ms" "$dir/sig.ini" "$dir/out" "$dir/err"
  fi
}
for prog in regex regex_utf regex_commit regex_nojit regex_turn regex_one_start regex_short regex_pairs regex_crlf \
  regex_large regex_lookaheads regex_after_cheap regex_reads regex_flags regex_assertions regex_lookbehinds \
  regex_long_pattern regex_hundred; do
  sigs="TERM INT"
  case $prog in regex_after_cheap | regex_assertions) sigs="$sigs HUP" ;; esac
  for sig in $sigs; do
    ended_after $sig $prog 7000
    [ "$ms" -le 500 ] || report "$sig during $prog.bas: the end came $ms ms after the signal"
  done
done
ended_after TERM json1 20000
few=$ms
ended_after TERM json19 20000
free=$(tr -cd 0-9 <"$dir/free-ms")
# Where freeing them is quick (an optimised build), the process's own end
# (its memory given back) costs as much: nothing to tell apart.
[ "$free" -lt 400 ] || [ $((ms - few)) -le $((free / 2)) ] ||
  report "TERM during json19.bas: the end came $ms ms after the signal ($few ms with a few values), freeing them takes $free ms"
check_input TERM fifo
check_input INT fifo
check_input HUP pipe
# A folder moved to another file system is copied, then its source removed.
# A signal that comes once the copy is whole falls in the removal, which is
# the move's commit: it finishes, and the folder is whole in one place only.
# Skipped where /dev/shm is missing or on the scratch folder's file system.
check_dir_move() {
  local dir pid status n=5000 src dst left
  shm=$(mktemp -d /dev/shm/tovik-move.XXXXXX 2>/dev/null) || { echo "no /dev/shm: dir_move row skipped"; return; }
  trap 'rm -rf "$scratch" "$shm"' EXIT  # $shm global: the trap runs after the function
  if [ "$(stat -c %d "$scratch")" = "$(stat -c %d "$shm")" ]; then
    echo "/dev/shm on the scratch folder's file system: dir_move row skipped"
    rm -rf "$shm"
    return
  fi
  dir=$scratch/dirmove src=$scratch/dirmove/src dst=$shm/dst
  mkdir -p "$src/sub"
  (cd "$src/sub" && seq -f 'f%05g' "$n" | xargs touch)
  echo last >"$src/zz-last"  # copied last: the names are taken in order
  printf 'PRINTLN dir_move("%s", "%s"); ioerror()\n' "$src" "$dst" >"$scratch/dirmove.bas"
  (cd "$dir" && exec "$runner" "$scratch/dirmove.bas" >out 2>err) &
  pid=$!
  for _ in $(seq 3000); do
    [ -e "$dst/zz-last" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.01
  done
  kill -s TERM $pid 2>/dev/null
  ended $pid
  local whole=$((n + 3)) got_src got_dst  # the folder, sub, zz-last and the files
  got_src=$(find "$src" 2>/dev/null | wc -l)
  got_dst=$(find "$dst" 2>/dev/null | wc -l)
  left=$(find "$dir" "$shm" -name '.*.tmp')
  if [ "$got_src $got_dst" != "0 $whole" ] && [ "$got_src $got_dst" != "$whole 0" ] || [ -n "$left" ]; then
    report "TERM during dir_move to another file system: exit $status, source $got_src entries, destination $got_dst (want $whole in one of them), left [$left]" \
      "$dir/out" "$dir/err"
  fi
  rm -rf "$shm"
}
check_dir_move

# ---- writes to a FIFO no one reads ----
# A write or an append waits for a reader, as the shell's does; a signal
# ends that wait within half a second of it, and the FIFO stays one.
check_fifo_write() {  # $1: signal, $2: program, $3: the call
  local dir=$scratch/$1-$2 pid t0 ms=0 status want=$((128 + $(kill -l "$1")))
  mkdir "$dir" && mkfifo "$dir/out.fifo"
  printf '%s\n' "$head" "$ready" "$3" >"$scratch/$2.bas"
  (cd "$dir" && exec "$runner" "$scratch/$2.bas" >out 2>err) &
  pid=$!
  ready_within 600
  sleep 0.3
  t0=$(date +%s%N)
  kill -s "$1" $pid
  while kill -0 $pid 2>/dev/null && [ $ms -lt 5000 ]; do
    sleep 0.01
    ms=$(( ($(date +%s%N) - t0) / 1000000 ))
  done
  kill -0 $pid 2>/dev/null && kill -s KILL $pid
  wait $pid
  status=$?
  if [ "$status" -ne $want ] || [ $ms -gt 500 ] || [ ! -p "$dir/out.fifo" ] ||
     ! grep -q '^Step=changed' "$dir/sig.ini" 2>/dev/null; then
    report "$1 during $2.bas: exit $status (want $want) $ms ms after the signal, out.fifo $(stat -c %F "$dir/out.fifo")" \
      "$dir/out" "$dir/err"
  fi
}
check_fifo_write TERM fifo_write 'x = file_writealltext("out.fifo", "text")'
check_fifo_write HUP fifo_write 'x = file_writealltext("out.fifo", "text")'
check_fifo_write INT fifo_append 'x = file_appendalltext("out.fifo", "text")'
check_fifo_write TERM fifo_append 'x = file_appendalltext("out.fifo", "text")'

# ---- long phases of one call ----
# A call's long phases (building a result, mending lines, decoding,
# splitting into lines) ask for a stop as well. Each program makes its
# input, times one whole call into "took" (milliseconds), then makes the
# same call again after the marker: the signal, early in that call, must
# end the run in less than a quarter of the time of a whole call, beside
# the time a process of that size takes to end by a signal on a loaded
# machine (up to 0.2 s here), with what the first call wrote whole and
# nothing half-written beside it.
phase_timed() {  # $1: the call; the input a$ is made before
  printf '%s\n' "t = now()" "$1" \
    'x = file_writealltext("took", str$(int((now() - t) * 86400000)))' "$ready" "$1"
}
{ echo 'a$ = mulstring$(mulstring$("a", 4096), 4096)'; phase_timed 'b$ = replacestr$(a$, "a", "bc")'; } >"$scratch/phase_replace.bas"
{ echo 'a$ = mulstring$(mulstring$("a", 8192), 8192)'; phase_timed 'n = countstr(a$, "a")'; } >"$scratch/phase_count.bas"
{ echo 'a$ = mulstring$(mulstring$("line" + chr$(10), 4096), 1024)'; phase_timed 'b$ = savetext$("saved.txt", "utf-8", a$)'; } >"$scratch/phase_save.bas"
{ echo 'a$ = mulstring$(mulstring$("line" + chr$(13) + chr$(10), 4096), 512)'
  echo 'x = file_writealltext("lines.txt", a$)'
  echo 'a$ = ""'
  echo 'l# = strings#()'
  echo 't = now()'
  echo 'n = strings_load(l#, "lines.txt")'
  echo 'x = file_writealltext("took", str$(int((now() - t) * 86400000)))'
  echo 'x = strings_free(l#)'  # its lines are not freed after the signal
  echo 'l# = strings#()'
  echo "$ready"
  echo 'n = strings_load(l#, "lines.txt")'; } >"$scratch/phase_load.bas"
# Bytes decoded with no read before them, in two streams of the same file.
{ echo 'x = file_writealltext("text.txt", mulstring$(mulstring$("text" + chr$(233), 4096), 4096), "ansi")'
  echo 'l# = strings#()'
  echo 's# = file_readallbytes#("text.txt")'
  echo 't = now()'
  echo 'n = strings_loadfromstream(l#, s#, "ansi")'
  echo 'x = file_writealltext("took", str$(int((now() - t) * 86400000)))'
  echo 's# = file_readallbytes#("text.txt")'
  echo "$ready"
  echo 'n = strings_loadfromstream(l#, s#, "ansi")'; } >"$scratch/phase_decode.bas"
{ echo 'a$ = b64encode$(mulstring$(mulstring$("a", 8192), 6144))'; phase_timed 'b$ = b64decode$(a$)'; } \
  >"$scratch/phase_b64.bas"
# Printed whole, a long text would fill the console the runner prints at
# its end: cut short, only its first part is there.
{ echo 'a$ = mulstring$(mulstring$("printed" + chr$(13) + chr$(10), 4096), 1024)'; echo "$ready"; echo 'PRINT a$'; } \
  >"$scratch/phase_print.bas"
# A wide text (96 MB as UTF-8) written whole: its bytes go to the file as
# they are made, so they are there long before the call would end, and the
# signal comes then. Made whole first, they grew by copying, which no stop
# reaches.
{ echo 'a$ = mulstring$(mulstring$(chr$(8364), 8192), 4096)'; phase_timed 'x = file_writealltext("wide.txt", a$)'; } \
  >"$scratch/phase_wide.bas"
# Waits until the run in $dir has bytes in a file replacing wide.txt (at
# most a minute); sets first_ms to the time that took.
first_bytes() {
  local t0=$(date +%s%N)
  first_ms=0
  while kill -0 "$pid" 2>/dev/null && [ "$first_ms" -lt 60000 ] &&
        [ -z "$(find "$dir" -maxdepth 1 -name '.wide.txt.*.tmp' -size +0c)" ]; do
    sleep 0.01
    first_ms=$(( ($(date +%s%N) - t0) / 1000000 ))
  done
}
# $1: signal, $2: program; the files its directory may hold at the end. The
# signal comes 0.2 s after the program is ready, or once the command
# $phase_wait returns.
check_phase() {
  local sig=$1 prog=$2 dir=$scratch/$1-$2 status ms took left
  shift 2
  signal_when_ready "$sig" "$prog" "${phase_wait:-0.2}" 60000
  local want=$((128 + $(kill -l "$sig")))
  [ "$status" -eq $want ] || report "$sig during $prog.bas: exit $status (want $want)" "$dir/out" "$dir/err"
  left=$(cd "$dir" && ls -A | grep -v -x -e out -e err -e ready -e took "${@/#/-e}")
  [ -z "$left" ] || report "$sig during $prog.bas: left [$left]"
  if [ -f "$dir/took" ]; then
    took=$(tr -cd 0-9 <"$dir/took")  # after the byte-order mark
    [ $(((ms - 200) * 4)) -lt "$took" ] ||
      report "$sig during $prog.bas: ended $ms ms after the signal, a whole call takes $took ms"
  fi
}
check_phase TERM phase_replace
check_phase INT phase_count
check_phase HUP phase_save saved.txt
check_phase TERM phase_load lines.txt
check_phase TERM phase_decode text.txt
check_phase INT phase_b64
check_phase TERM phase_print
phase_wait=first_bytes check_phase TERM phase_wide wide.txt
took=$(tr -cd 0-9 <"$scratch/TERM-phase_wide/took")
[ $((first_ms * 4)) -lt "$took" ] ||
  report "file_writealltext of a wide text: its first bytes came $first_ms ms into the call, a whole call takes $took ms"
[ "$(stat -c %s "$scratch/TERM-phase_wide/wide.txt" 2>/dev/null)" = $((3 + 33554432 * 3)) ] ||
  report "file_writealltext cut short: wide.txt is not the first call's" "$scratch/TERM-phase_wide/err"
# The saved file is the first call's, whole.
[ "$(stat -c %s "$scratch/HUP-phase_save/saved.txt" 2>/dev/null)" = $((3 + 4194304 * 6)) ] ||
  report "savetext\$ cut short: saved.txt is not the first call's" "$scratch/HUP-phase_save/err"
# One line of 2^26 characters (192 MB as UTF-8) saved whole, by savetext$
# and from a string list: the save copies the line (with the line end it
# adds) into a text of its own, which a stop must cut short as well. The
# signal comes once that copy is under way (the runner's memory has grown
# by 16 MB since the program was ready) and must end the run within a
# quarter of the time one such copy takes, beside the time a process of
# that size takes to end; the file keeps its old text, or is the save's
# whole.
wide='a$ = mulstring$(mulstring$(chr$(8364), 8192), 8192)
x = file_writealltext("saved.txt", "old")
t = now()
c$ = a$ + "x"
x = file_writealltext("copy-ms", str$(int((now() - t) * 86400000)))
c$ = ""'
printf '%s\n' "$wide" "$ready" 'b$ = savetext$("saved.txt", "utf-8", a$)' 'pause(600000)' >"$scratch/save_line.bas"
printf '%s\n' "$wide" 'l# = strings#()' 'x = strings_add(l#, a$)' 'a$ = ""' "$ready" \
  'x = strings_savetofile(l#, "saved.txt", "utf-8")' 'pause(600000)' >"$scratch/save_list.bas"
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0; }
rss_grown() {
  local base=$(rss_kb) t0=$(date +%s%N)
  while kill -0 "$pid" 2>/dev/null && [ $(( $(rss_kb) - base )) -lt 16384 ] &&
        [ $(( ($(date +%s%N) - t0) / 1000000 )) -lt 60000 ]; do
    sleep 0.005
  done
}
for prog in save_line save_list; do
  dir=$scratch/TERM-$prog
  signal_when_ready TERM $prog rss_grown 60000
  copy=$(tr -cd 0-9 <"$dir/copy-ms" 2>/dev/null)
  size=$(stat -c %s "$dir/saved.txt" 2>/dev/null)
  left=$(cd "$dir" && ls -A | grep -v -x -e out -e err -e ready -e copy-ms -e saved.txt)
  if [ "$status" -ne 143 ] || { [ "$size" != 6 ] && [ "$size" != $((3 + 67108864 * 3 + 2)) ]; } || [ -n "$left" ]; then
    report "TERM during $prog.bas: exit $status, saved.txt of $size bytes, left [$left]" "$dir/out" "$dir/err"
  fi
  [ $(( (ms - 200) * 4 )) -lt "${copy:-0}" ] ||
    report "TERM during $prog.bas: ended $ms ms after the signal, one copy of the line takes ${copy:-?} ms"
done
# A save of millions of short items (33,554,432 empty lines) reads every
# item to size the text before it copies any. The signal, as soon as the
# run is ready to save, must end it with no more than a tenth of the time
# one pass over the items takes (the program times one, looking for an
# item) spent by the run in user mode: the end itself is spent in the
# kernel, giving its memory back. The file keeps its old text.
printf '%s\n' 'l# = strings#()' 'x = strings_text(l#, mulstring$(mulstring$(chr$(10), 8192), 4096))' \
  'x = file_writealltext("saved.txt", "old")' 't = now()' 'i = strings_indexof(l#, "x")' \
  'x = file_writealltext("pass-ms", str$(int((now() - t) * 86400000)))' "$ready" \
  'x = strings_savetofile(l#, "saved.txt", "utf-8")' 'pause(600000)' >"$scratch/save_items.bas"
dir=$scratch/TERM-save_items
signal_when_ready TERM save_items 0 60000
pass=$(tr -cd 0-9 <"$dir/pass-ms" 2>/dev/null)
size=$(stat -c %s "$dir/saved.txt" 2>/dev/null)
left=$(cd "$dir" && ls -A | grep -v -x -e out -e err -e ready -e pass-ms -e saved.txt)
if [ "$status" -ne 143 ] || [ "$size" != 6 ] || [ -n "$left" ] || [ "$ms" -gt 2000 ]; then
  report "TERM during save_items.bas: exit $status after $ms ms, saved.txt of $size bytes, left [$left]" \
    "$dir/out" "$dir/err"
fi
[ "$user_after" -le $((${pass:-0} / 10)) ] ||
  report "TERM during save_items.bas: the run spent $user_after ms in user mode after the signal, one pass over the items takes ${pass:-?} ms"
# A few slices of the 4194304 lines printed at most.
printed=$(grep -c '^printed' "$scratch/TERM-phase_print/out")
[ "$printed" -gt 0 ] && [ "$printed" -lt 1048576 ] ||
  report "PRINT cut short: $printed of 4194304 lines printed" "$scratch/TERM-phase_print/err"
exit $fail
