#!/usr/bin/env bash
# The file built-ins against what a path can name on Linux, run through the
# runner as users meet them.
#
# Writers: every built-in that saves a user's file, into each kind of
# target. A save behaves as writing the file in place would: refused where
# that is refused (a read-only file, the old text kept; a link loop), through
# a link to its target (a dangling link's target made, the link kept), into
# both names of a hard link, into a FIFO, a device node and standard output
# as the shell's ">" writes (the node stays what it is, a full device
# fails), the owner, group and mode of another user's file kept, and a
# replaced file's extended attributes and ACL too. Device nodes and another
# owner's file need root; the permission cases, the attributes, and the
# links and the FIFO again, run as nobody. Either part is skipped where the
# test cannot do it. A backup of a memory database goes where the other
# saves go, but over a file that holds anything. In a sticky folder a save
# does what an open with O_CREAT does there, under the kernel's protections;
# an archive written in place on a full file system, its commit tried again
# at the end of the run, is cut short, never written after a hole.
#
# Readers: a sparse file past the text cap is refused at once, with the
# family's failure. Listings and codes: a folder that cannot be read fails
# with access denied, one that can be read but not searched lists its
# names, a name that is not UTF-8 reaches its file again and is copied,
# FIFOs and devices are files (read as streams), a name past the system's
# limit is a path too long for reads and writes alike.
set -u
runner=$(realpath "$1")
scratch=$(mktemp -d)
chmod 755 "$scratch"
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config TMPDIR=$scratch/tmp
mkdir -p "$HOME/Documents" "$TMPDIR"
chmod 1777 "$TMPDIR"
fail=0
report() {  # $1: what, then files to show
  echo "$1"
  shift
  for f in "$@"; do
    echo "--- $f:"
    head -c 2000 "$f" 2>/dev/null
    echo
  done
  fail=1
}

root=0
[ "$(id -u)" = 0 ] && root=1
# The permission cases need a user that permissions bind.
as_nobody=()
if [ $root = 1 ] && runuser -u nobody -- true 2>/dev/null; then
  as_nobody=(runuser -u nobody -- env "HOME=$scratch/nobody" "TMPDIR=$scratch/tmp")
  mkdir -p "$scratch/nobody"
  chown nobody "$scratch/nobody"
else
  echo "not root, or no runuser: the cases as another user are skipped"
fi

# A server for the download.
printf '[{"path": "/new", "body": "NEW", "headers": [["Content-Type", "text/plain"]]}, {"path": "/echo", "echo": true}]' \
  >"$scratch/rules.json"
. "$(dirname "$0")/fake_server.sh"
start_fake_server "$runner" "$scratch/rules.json" "$scratch"
started=$?
trap 'exec 3>&-; kill $server 2>/dev/null; rm -rf "$scratch"' EXIT
[ $started = 0 ] || exit 1

# ---- writers ----
# Each writer's BASIC lines save its bytes to p$ and set r (1 saved, 0 not)
# and e (its family's code); `refused` is what a refused save prints: "r e",
# or "raises" for a family that ends the run with its message.
declare -A body refused
body[writealltext]='r = file_writealltext(p$, "NEW")
e = ioerror()'
refused[writealltext]='0 10'
body[writeallbytes]='r = file_writeallbytes(p$, file_readallbytes#("src.bin"))
e = ioerror()'
refused[writeallbytes]='0 10'
body[copy]='r = file_copy("src.bin", p$, 1)
e = ioerror()'
refused[copy]='0 10'
body[savetext]='r$ = savetext$(p$, "utf-8", "NEW")
e = strerror()
r = sgn(len(r$))'
refused[savetext]='0 4'
body[b64decodefile]='r = b64decodefile("TkVX", p$)
e = b64error()'
refused[b64decodefile]='0 3'
body[gzipfile]='r = gzipfile("src.bin", p$)
e = gziperror()'
refused[gzipfile]='0 4'
body[gunzipfile]='r = gunzipfile("src.z", p$)
e = gziperror()'
refused[gunzipfile]='0 4'
body[zipcreate]='z# = zipcreate#(p$)
e = ziperror()
r = 0
IF e = 0 THEN
  r = zipadd(z#, "src.bin", "src.bin")
  r = zipclose(z#)
  e = ziperror()
ENDIF'
refused[zipcreate]='0 3'
body[zipquick]='r = zipquick("src.bin", p$)
e = ziperror()'
refused[zipquick]='0 3'
body[cfg_save]='c# = cfg_open#(p$)
c# = cfg_sets#(c#, "k", "v")
r = cfg_save(c#)
e = 0'
refused[cfg_save]='0 0'
body[strings_save]='l# = strings#()
x = strings_add(l#, "NEW")
r = strings_save(l#, p$)
e = 0'
refused[strings_save]=raises
body[strings_savetofile]='l# = strings#()
x = strings_add(l#, "NEW")
r = strings_savetofile(l#, p$, "utf-16")
e = 0'
refused[strings_savetofile]=raises
body[http_simpledownload]="r = http_simpledownload(\"http://127.0.0.1:$port/new\", p\$)
e = http_error()"
refused[http_simpledownload]='0 7'
body[sql_backup]='m# = sql_open#()
x = sql_exec(m#, "CREATE TABLE t(v); INSERT INTO t VALUES (1)")
r = sql_backup(m#, p$)
e = sql_error()'
refused[sql_backup]='0 15'
writers=(writealltext writeallbytes copy savetext b64decodefile gzipfile gunzipfile zipcreate zipquick
         cfg_save strings_save strings_savetofile http_simpledownload sql_backup)

# A program that runs each writer given on its own path, in order.
program() {  # pairs of writer and path
  local n=0
  while [ $# -gt 0 ]; do
    n=$((n + 1))
    printf 'FUNCTION Save%d(p$) LOCAL r, e, r$, x, z#, c#, l#, m#\n%s\nPRINTLN p$; " "; r; " "; e\nENDFUNCTION\n' \
      $n "${body[$1]}"
    shift 2
  done
  for i in $(seq $n); do echo "x = Save$i(\"$(eval echo "\${path_$i}")\")"; done
}
fresh() {  # $1: folder, owned by $2 when given; the sources the writers read
  rm -rf "$1"
  mkdir -p "$1"
  printf 'NEW' >"$1/src.bin"
  touch -d '2020-02-02 12:00:00' "$1/src.bin"
  cp "$scratch/src.z" "$1/src.z"
  [ -n "${2:-}" ] && chown -R "$2" "$1"
}
# Whether this file system keeps user attributes and ACLs, and the tools
# that set them are here.
attrs=0
touch "$scratch/attrs"
setfattr -n user.k -v v "$scratch/attrs" 2>/dev/null && setfacl -m u:nobody:rw "$scratch/attrs" 2>/dev/null && attrs=1
# The zlib stream gunzipfile reads, made by the runner itself.
mkdir -p "$scratch/zsrc"
printf 'NEW' >"$scratch/zsrc/src.bin"
(cd "$scratch/zsrc" && echo 'x = gzipfile("src.bin", "src.z")' >z.bas && "$runner" z.bas >/dev/null 2>&1)
cp "$scratch/zsrc/src.z" "$scratch/src.z" || { echo "no zlib source"; exit 1; }

# Each writer's bytes in a new regular file: what every target that takes
# the save must hold.
d=$scratch/ref
fresh "$d"
args=()
for w in "${writers[@]}"; do args+=("$w" "./$w.t"); done
n=0
for w in "${writers[@]}"; do n=$((n + 1)); eval "path_$n=./$w.t"; done
program "${args[@]}" >"$d/p.bas"
(cd "$d" && timeout 60 "$runner" p.bas >out 2>err)
for w in "${writers[@]}"; do
  grep -q -x -- "./$w.t 1 0" "$d/out" || report "$w into a new file:" "$d/out" "$d/err"
done

node() { stat -c '%F %a %u:%g' "$1" 2>/dev/null; }
same_bytes() { cmp -s "$1" "$2"; }

# $1: case, $2: who (root or nobody), then the writers to run in one
# program. Makes each writer's target of the case in a folder of the case,
# runs the writers and checks what each printed, what its target holds and
# what it is.
check() {
  local c=$1 who=$2 d status w n=0 want line reader
  shift 2
  local ws=("$@") readers=() args=() run=(timeout 60)
  d=$scratch/$who/$c-$1
  [ "$who" = nobody ] && run+=("${as_nobody[@]}")
  fresh "$d" "$([ "$who" = nobody ] && echo nobody)"
  for w in "${ws[@]}"; do
    n=$((n + 1))
    eval "path_$n=./$w.t"
    (
      cd "$d" || exit 1
      case $c in
        ro) printf old >$w.t; chmod 444 $w.t ;;
        rodir) mkdir -p rodir; printf old >rodir/$w.t; chmod 666 rodir/$w.t ;;
        fifo) mkfifo $w.t ;;
        null) mknod $w.t c 1 3; chmod 666 $w.t ;;
        full) mknod $w.t c 1 7; chmod 666 $w.t ;;
        dang) ln -s $w.target $w.t ;;
        loop) ln -s $w.2 $w.t; ln -s $w.t $w.2 ;;
        hard) printf old >$w.t; ln $w.t $w.2 ;;
        other) printf old >$w.t; chmod 640 $w.t; chown 65534:65534 $w.t ;;
        attrs)
          printf old >$w.t
          setfattr -n user.k -v kept $w.t
          setfacl -m u:nobody:rw $w.t
          stat -c %i $w.t >$w.ino ;;
      esac
    )
    case $c in
      rodir) eval "path_$n=./rodir/$w.t" ;;
      stdout) eval "path_$n=/dev/stdout" ;;
      fifo)
        cat "$d/$w.t" >"$d/$w.got" &
        readers+=($!) ;;
    esac
    args+=("$w" "$(eval echo "\$path_$n")")
  done
  [ "$who" = nobody ] && chown -R -h nobody:"$(id -g nobody)" "$d"
  [ "$c" = rodir ] && chmod 555 "$d/rodir"
  program "${args[@]}" >"$d/p.bas"
  if [ "$c" = stdout ]; then
    (cd "$d" && { "${run[@]}" "$runner" p.bas 2>err | cat >out; exit "${PIPESTATUS[0]}"; })
  else
    (cd "$d" && "${run[@]}" "$runner" p.bas >out 2>err)
  fi
  status=$?
  # A writer that never opened its FIFO leaves the reader waiting.
  for r in "${readers[@]}"; do
    for _ in $(seq 50); do kill -0 "$r" 2>/dev/null || break; sleep 0.02; done
    kill "$r" 2>/dev/null
    wait "$r" 2>/dev/null
  done
  want=ok
  case $c in
    ro) [ "$who" = nobody ] && want=refused ;;
    full | loop) want=refused ;;
  esac
  local left expected=()
  left=$(cd "$d" && find . -name '.*.tmp' -o -name 'tovik-backup-*')
  [ -z "$left" ] || report "$c as $who: left [$left]"
  n=0
  for w in "${ws[@]}"; do
    n=$((n + 1))
    local path ref=$scratch/ref/$w.t t=$d/$w.t what="$w into $c as $who"
    path=$(eval echo "\$path_$n")
    expected+=("$ref")
    # A line of its own, or after the bytes the save sent to standard output.
    line=$(grep -a -o -m1 -- "$path -\?[0-9]\+ -\?[0-9]\+" "$d/out" | head -1)
    if [ $want = ok ]; then
      [ "$line" = "$path 1 0" ] || { report "$what: printed [$line], exit $status" "$d/out" "$d/err"; continue; }
    elif [ "${refused[$w]}" = raises ] || { [ $w = cfg_save ] && [ $c = loop ]; }; then
      grep -q -a 'Cannot \(create\|open\) file' "$d/out" && [ $status = 1 ] ||
        { report "$what: the run should end with the family's message, exit $status" "$d/out" "$d/err"; continue; }
    else
      # A copy that fails once its destination is open is a refused copy.
      local code=${refused[$w]}
      [ $w = copy ] && [ $c = full ] && code='0 6'
      [ "$line" = "$path $code" ] || { report "$what: printed [$line], want [$path $code]" "$d/out" "$d/err"; continue; }
    fi
    case $c in
      ro)
        [ "$(stat -c %a "$t")" = 444 ] || report "$what: the mode is $(stat -c %a "$t")"
        if [ $want = ok ]; then same_bytes "$ref" "$t" || report "$what: not the save's bytes"
        else [ "$(cat "$t")" = old ] || report "$what: the old text is gone"; fi ;;
      rodir)
        same_bytes "$ref" "$d/rodir/$w.t" || report "$what: not the save's bytes" ;;
      fifo)
        [ -p "$t" ] || report "$what: the FIFO is now $(node "$t")"
        same_bytes "$ref" "$d/$w.got" || report "$what: the reader got other bytes" "$d/$w.got" ;;
      null | full)
        [ -c "$t" ] || report "$what: the device is now $(node "$t")" ;;
      dang)
        [ -L "$t" ] && same_bytes "$ref" "$d/$w.target" || report "$what: the link or its target is not right: $(ls -l "$d")" ;;
      loop)
        [ -L "$t" ] && [ -L "$d/$w.2" ] || report "$what: the links are gone: $(ls -l "$d")" ;;
      hard)
        same_bytes "$ref" "$t" && same_bytes "$ref" "$d/$w.2" &&
          [ "$(stat -c %i "$t")" = "$(stat -c %i "$d/$w.2")" ] || report "$what: the two names differ: $(ls -li "$d")" ;;
      other)
        [ "$(stat -c '%a %u:%g' "$t")" = '640 65534:65534' ] && same_bytes "$ref" "$t" ||
          report "$what: the file is $(node "$t")" ;;
      attrs)
        same_bytes "$ref" "$t" && [ "$(stat -c %i "$t")" != "$(cat "$d/$w.ino")" ] ||
          report "$what: not replaced by the save's bytes"
        [ "$(getfattr --only-values -n user.k "$t" 2>/dev/null)" = kept ] &&
          getfacl -c "$t" 2>/dev/null | grep -q '^user:nobody:rw-$' ||
          report "$what: the attributes are gone: $(getfattr -d -m - "$t" 2>&1)" ;;
    esac
  done
  if [ "$c" = stdout ]; then
    cat "${expected[@]}" >"$d/expected"
    head -c "$(stat -c %s "$d/expected")" "$d/out" | cmp -s - "$d/expected" ||
      report "into stdout as $who: standard output did not get the saves' bytes in order" "$d/out"
  fi
  [ "$c" != rodir ] || [ "$(ls -A "$d/rodir" | wc -l)" = ${#ws[@]} ] ||
    report "rodir as $who: the folder holds [$(ls -A "$d/rodir")]"
}

# The writers that end the run when refused run alone; a configuration is
# read when it is opened (a FIFO no one writes, an endless device or the
# test's own output are no configuration, a link loop ends the run), so it
# runs last.
quiet=(writealltext writeallbytes copy savetext b64decodefile gzipfile gunzipfile zipcreate zipquick
       http_simpledownload)
# A memory database is backed up where nothing is or nothing is held (as
# VACUUM INTO is), so only into the targets that are not such a file.
cases() {  # $1: who, then the cases
  local who=$1 c ws
  shift
  for c in "$@"; do
    ws=("${quiet[@]}")
    case $c in fifo | null | full | stdout | dang | loop) ws+=(sql_backup) ;; esac
    case $c in fifo | full | stdout) ;; *) ws+=(cfg_save) ;; esac
    check "$c" "$who" "${ws[@]}"
    check "$c" "$who" strings_save
    check "$c" "$who" strings_savetofile
  done
}
root_cases=(ro fifo dang loop hard stdout)
nobody_cases=(ro rodir fifo dang loop hard)
[ $root = 1 ] && root_cases+=(null full other) || echo "not root: device nodes and another owner's file skipped"
if [ $attrs = 1 ]; then
  root_cases+=(attrs)
  nobody_cases+=(attrs)
else
  echo "no user attributes or ACLs here (or no setfattr, setfacl): the attribute cases are skipped"
fi
cases root "${root_cases[@]}"
[ ${#as_nobody[@]} -gt 0 ] && cases nobody "${nobody_cases[@]}"

# ---- the kernel's protections in a sticky folder ----
# Another user's link, FIFO and regular file in a world-writable sticky
# folder: root's save does there what an open with O_CREAT does (the
# shell's "<>", which does not wait for a FIFO's reader), which the kernel
# refuses with EACCES where fs.protected_symlinks, fs.protected_fifos and
# fs.protected_regular are on: then nothing is written.
if [ ${#as_nobody[@]} -gt 0 ]; then
  d=$scratch/sticky
  mkdir -p "$d/secret" "$d/s"
  chmod 1777 "$d/s"
  printf SECRET >"$d/secret/root.txt"
  (cd "$d/s" && runuser -u nobody -- sh -c 'ln -s ../secret/root.txt link.t && mkfifo fifo.t && printf NOBODY >file.t')
  : >"$d/p.bas"
  declare -A opens
  for k in link fifo file; do
    (: <>"$d/s/$k.t") 2>/dev/null && opens[$k]=1 || opens[$k]=0
    echo "PRINTLN \"$k \"; file_writealltext(\"s/$k.t\", \"NEW\"); \" \"; ioerror()" >>"$d/p.bas"
  done
  cat "$d/s/fifo.t" >"$d/fifo.got" &
  reader=$!
  (cd "$d" && timeout 60 "$runner" p.bas >out 2>err)
  for _ in $(seq 50); do kill -0 $reader 2>/dev/null || break; sleep 0.02; done
  kill $reader 2>/dev/null
  wait $reader 2>/dev/null
  protections="fs.protected_symlinks=$(cat /proc/sys/fs/protected_symlinks 2>/dev/null)"
  protections+=" fs.protected_fifos=$(cat /proc/sys/fs/protected_fifos 2>/dev/null)"
  protections+=" fs.protected_regular=$(cat /proc/sys/fs/protected_regular 2>/dev/null)"
  [ "${opens[link]}${opens[fifo]}${opens[file]}" = 111 ] &&
    echo "sticky folder: the kernel refuses none of the opens here ($protections): those rows check no refusal"
  declare -A got=([link]="$(cat "$d/secret/root.txt")" [fifo]="$(cat "$d/fifo.got")" [file]="$(cat "$d/s/file.t")")
  declare -A kept=([link]=SECRET [fifo]= [file]=NOBODY)
  for k in link fifo file; do
    if [ "${opens[$k]}" = 1 ]; then want="$k 1 0" held=$'\xef\xbb\xbfNEW'; else want="$k 0 10" held=${kept[$k]}; fi
    grep -q -x -- "$want" "$d/out" && [ "${got[$k]}" = "$held" ] ||
      report "sticky folder, nobody's $k ($protections): want [$want] and [$held], got [${got[$k]}]" "$d/out" "$d/err"
  done
  [ "$(stat -c %U "$d/s/file.t")" = nobody ] && [ -p "$d/s/fifo.t" ] && [ -L "$d/s/link.t" ] ||
    report "sticky folder: $(ls -l "$d/s")"
fi

# ---- a commit in place on a full file system, tried again ----
# An archive with a second name is written in place; on a full 2 MiB file
# system its close fails, and the end of the run commits it again: the file
# then holds the archive's start, never a hole of zeros in front of it.
d=$scratch/fullfs
mkdir -p "$d/small"
# The mounts live in mount namespaces of their own, each gone with its command.
if [ $root = 1 ] && unshare -m mount -t tmpfs -o size=2m tovik "$d/small" 2>/dev/null; then
  head -c 3000000 /dev/urandom >"$d/big.bin"
  printf '%s\n' 'z# = zipcreate#("small/t.zip")' \
    'PRINTLN zipadd(z#, "big.bin", "a.bin"); " "; zipclose(z#); " "; ziperror()' >"$d/p.bas"
  (cd "$d" && timeout 60 unshare -m sh -c 'mount -t tmpfs -o size=2m tovik small || exit 1
    head -c 1000000 /dev/zero >small/t.zip && ln small/t.zip small/h2.zip
    "$1" p.bas >out 2>err
    cp small/h2.zip t.zip' sh "$runner")
  [ "$(cat "$d/out")" = "1 0 3" ] && [ "$(head -c 4 "$d/t.zip" | od -An -tx1 | tr -d ' ')" = 504b0304 ] &&
    [ "$(stat -c %s "$d/t.zip")" -le 2097152 ] ||
    report "an archive on a full file system: $(stat -c %s "$d/t.zip" 2>&1) bytes, starting $(head -c 4 "$d/t.zip" | od -An -tx1)" "$d/out" "$d/err"
else
  echo "no tmpfs of its own here (not root, or no mount namespace): the full file system case is skipped"
  echo "(the unit tests try a commit in place again under a file size limit)"
fi

# ---- readers ----
# A sparse file past the text cap, refused unread by each reader; one that
# read it would take a minute and gigabytes.
d=$scratch/readers
mkdir -p "$d"
truncate -s 10G "$d/big.t"
readers=('PRINTLN len(file_readalltext$("big.t")); " "; ioerror()|0 10'
         'x# = file_readallbytes#("big.t"): PRINTLN ioerror()|10'
         't$ = opentext$("big.t", "utf-8"): e = strerror(): PRINTLN len(t$); " "; e|0 4'
         'PRINTLN len(b64encodefile$("big.t")); " "; b64error()|0 3'
         'l# = strings#(): PRINTLN strings_load(l#, "big.t")|File too large'
         'l# = strings#(): PRINTLN strings_loadfromfile(l#, "big.t", "utf-16")|File too large'
         'c# = cfg_open#("./big.t")|File too large')
for i in "${!readers[@]}"; do
  printf '%s\n' "${readers[$i]%%|*}" >"$d/r$i.bas"
  want=${readers[$i]##*|}
  t0=$(date +%s%N)
  (cd "$d" && timeout 60 "$runner" "r$i.bas" >"r$i.out" 2>"r$i.err")
  ms=$(( ($(date +%s%N) - t0) / 1000000 ))
  if [ "$want" = "File too large" ]; then grep -q "$want" "$d/r$i.out"; else [ "$(head -1 "$d/r$i.out")" = "$want" ]; fi ||
    report "reading the sparse file, want [$want]:" "$d/r$i.bas" "$d/r$i.out"
  [ $ms -lt 10000 ] || report "reading the sparse file took $ms ms:" "$d/r$i.bas"
done

# ---- listings and codes ----
d=$scratch/lists
mkdir -p "$d/u" "$d/fifos"
printf hi >"$d/u/x"$'\xff'".t"
mkfifo "$d/fifos/in.t" "$d/fifos/in2.t" "$d/fifos/in3.t" "$d/fifos/in4.t"
long=$(printf 'a%.0s' $(seq 256))
cat >"$d/codes.bas" <<BAS
n\$ = dir_getfiles\$("u")
PRINTLN file_readalltext\$(n\$); " "; ioerror()
PRINTLN dir_copy("u", "u2"); " "; ioerror()
PRINTLN len(file_readalltext\$("$long")); " "; ioerror(); " "; file_writealltext("$long", "x"); " "; ioerror()
PRINTLN file_exists("fifos/in.t"); " "; file_getsize("fifos/in.t"); " "; sgn(file_getlastwritetime("fifos/in.t")); " "; ioerror()
PRINTLN file_copy("fifos/in.t", "copied.t"); " "; ioerror(); " "; file_readalltext\$("copied.t")
PRINTLN gzipfile("fifos/in2.t", "in2.z"); " "; gziperror(); " "; zipquick("fifos/in3.t", "in3.zip"); " "; ziperror()
c# = http_client#("http://127.0.0.1:$port")
PRINTLN right\$(http_upload\$(c#, "/echo", "fifos/in4.t"), 4); " "; http_error()
BAS
for f in in in2 in3 in4; do (printf 'data' >"$d/fifos/$f.t") & done
(cd "$d" && timeout 60 "$runner" codes.bas >codes.out 2>codes.err)
want="hi 0
1 0
0 4 0 4
1 0 1 0
1 0 data
1 0 1 0
data 0"
[ "$(head -7 "$d/codes.out")" = "$want" ] || report "listings and codes: want [$want]" "$d/codes.out"
[ "$(cat "$d/u2/x"$'\xff'".t" 2>/dev/null)" = hi ] || report "dir_copy of a name that is not UTF-8: $(ls "$d/u2")"
for f in in in2 in3 in4; do [ -p "$d/fifos/$f.t" ] || report "fifos/$f.t is no FIFO now"; done
kill $(jobs -p | grep -v "^$server\$") 2>/dev/null

if [ ${#as_nobody[@]} -gt 0 ]; then
  d=$scratch/nobody/lists
  mkdir -p "$d/noread" "$d/nosearch/sub"
  printf a >"$d/nosearch/a.t"
  chmod 333 "$d/noread"
  chmod 644 "$d/nosearch"
  chown -R nobody "$d"
  cat >"$d/lists.bas" <<'BAS'
PRINTLN "["; dir_getfiles$("noread"); "] "; ioerror(); " ["; dir_getentries$("noread"); "] "; ioerror()
PRINTLN dir_getentries$("nosearch"); " "; ioerror()
PRINTLN dir_getfiles$("nosearch"); " "; dir_getdirectories$("nosearch"); " "; ioerror()
PRINTLN "["; file_readalltext$("nosearch/a.t"); "] "; ioerror(); " "; file_writealltext("nosearch/b.t", "b"); " "; ioerror()
PRINTLN "["; dir_getfiles$("nosearch", "*", 1); "] "; ioerror()
BAS
  (cd "$d" && timeout 60 "${as_nobody[@]}" "$runner" lists.bas >lists.out 2>lists.err)
  want=$'[] 10 [] 10\nnosearch/a.t\nnosearch/sub 0\nnosearch/a.t nosearch/sub 0\n[] 10 0 10\n[] 10'
  [ "$(head -6 "$d/lists.out")" = "$want" ] || report "listings as nobody: want [$want]" "$d/lists.out"
fi
exit $fail
