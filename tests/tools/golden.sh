#!/usr/bin/env bash
# Runs one golden BASIC program through the headless runner in a scratch
# home folder and compares its console output with the .out file beside it.
# A <name>.in file beside the program holds its INPUT answers; a <name>.args
# file holds further options of the runner (as "--test-family --wait 0").
# Exit status 0 or 1 of the runner is accepted (1 = the program's own
# compile or runtime error); anything else is a failure.
# A program with a <name>.http.json beside it gets a fake-http-server on
# 127.0.0.1 answering from those rules; "@HTTP_BASE@" in the program text
# becomes that server's "http://127.0.0.1:<port>".
set -u
runner=$1
bas=$2
expected=${bas%.bas}.out
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home/Documents"
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config TMPDIR=$scratch
export TOVIK_TEST_DATA=$(dirname "$bas")
cd "$scratch"
program=$bas
rules=${bas%.bas}.http.json
if [ -f "$rules" ]; then
  . "$(dirname "$0")/fake_server.sh"
  start_fake_server "$runner" "$rules" "$scratch"
  started=$?
  trap 'exec 3>&-; kill $server 2>/dev/null; rm -rf "$scratch"' EXIT
  [ $started = 0 ] || exit 1
  program=$scratch/$(basename "$bas")
  sed "s|@HTTP_BASE@|http://127.0.0.1:$port|g" "$bas" >"$program"
fi
args=()
[ -f "${bas%.bas}.in" ] && args=(--input "${bas%.bas}.in")
if [ -f "${bas%.bas}.args" ]; then
  read -r -a extra <"${bas%.bas}.args"
  args+=("${extra[@]}")
fi
"$runner" "${args[@]}" "$program" >"$scratch/actual" 2>"$scratch/stderr"
status=$?
if [ $status -gt 1 ]; then
  echo "runner exited with status $status"
  cat "$scratch/stderr"
  exit 1
fi
if [ ! -f "$expected" ]; then
  echo "missing expected output $expected; the program printed:"
  cat "$scratch/actual"
  exit 1
fi
# Trailing blank lines are not compared (PRINTLN leaves an empty last line).
# Bytes are compared as they are: output may hold NUL characters.
trim() { perl -0777 -pe 's/\n*\z/\n/' "$1"; }
if ! diff -u -a <(trim "$expected") <(trim "$scratch/actual"); then
  cat "$scratch/stderr"
  exit 1
fi
