#!/usr/bin/env bash
# Runs one golden BASIC program through the headless runner in a scratch
# home folder and compares its console output with the .out file beside it.
# A <name>.in file beside the program holds its INPUT answers.
# Exit status 0 or 1 of the runner is accepted (1 = the program's own
# compile or runtime error); anything else is a failure.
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
args=()
[ -f "${bas%.bas}.in" ] && args=(--input "${bas%.bas}.in")
actual=$("$runner" "${args[@]}" "$bas" 2>"$scratch/stderr")
status=$?
if [ $status -gt 1 ]; then
  echo "runner exited with status $status"
  cat "$scratch/stderr"
  exit 1
fi
if [ ! -f "$expected" ]; then
  echo "missing expected output $expected; the program printed:"
  printf '%s\n' "$actual"
  exit 1
fi
if ! diff -u "$expected" <(printf '%s\n' "$actual"); then
  cat "$scratch/stderr"
  exit 1
fi
