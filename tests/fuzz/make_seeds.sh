#!/usr/bin/env bash
# Writes the intermediate-code seeds (seeds/asm, seeds/int) from the golden
# programs: each program's loaded code and the parser's code before the
# compiler passes, as basic-run prints them.
#
#   tests/fuzz/make_seeds.sh build/test/bin/basic-run
set -euo pipefail
runner=$(realpath "${1:?usage: make_seeds.sh path/to/basic-run}")
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$here/seeds/asm" "$here/seeds/int"
# Programs run in a scratch folder, never in the source tree: they write files.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home"
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config TMPDIR=$scratch
for bas in "$here"/../basic/*/*.bas; do
  name=$(basename "$(dirname "$bas")")-$(basename "$bas" .bas)
  for kind in asm int; do
    # Numbered lines on standard error; the program's own output is dropped.
    (cd "$scratch" && TOVIK_TEST_DATA=$(dirname "$bas") QT_QPA_PLATFORM=offscreen timeout 60 "$runner" "--$kind" "$bas" \
       2>&1 >/dev/null) | sed -n 's/^ *[0-9][0-9]*  //p' >"$here/seeds/$kind/$name.txt" || true
    [ -s "$here/seeds/$kind/$name.txt" ] || rm -f "$here/seeds/$kind/$name.txt"
  done
done
