#!/usr/bin/env bash
# A program that reaches the extension when libtovik-ext.so is missing, cut
# short, empty or not a shared object ends with a runtime error naming it
# (exit status 1), never a crash.
set -u
bin=$(dirname "$(realpath "$1")")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$bin/basic-run" "$bin/libtovik-base.so" "$scratch/"
cat >"$scratch/window.bas" <<'BAS'
PRINTLN "before"
PRINTLN form_error()
BAS
ext=$scratch/libtovik-ext.so
fail=0
check() {  # $1: what the file is
  local out rc
  out=$(cd "$scratch" && QT_QPA_PLATFORM=offscreen ./basic-run window.bas 2>&1)
  rc=$?
  if [ $rc -ne 1 ] || ! grep -q 'Cannot load libtovik-ext.so: ' <<<"$out" || ! grep -qx before <<<"$out"; then
    echo "$1: exit $rc, printed:"
    echo "$out" | head -5
    fail=1
  fi
}
check "missing"
head -c 65536 "$bin/libtovik-ext.so" >"$ext"
check "its first 64 KiB"
size=$(stat -c %s "$bin/libtovik-ext.so")
head -c $((size - 4096)) "$bin/libtovik-ext.so" >"$ext"
check "all but its last 4 KiB"
: >"$ext"
check "empty"
echo "not a library" >"$ext"
check "text"
exit $fail
