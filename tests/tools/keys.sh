#!/usr/bin/env bash
# Compares the keys a family registers, in registration order, with the list
# in tests/keys/<prefix>.keys: every key that starts with the prefix followed
# by "_" or "#" (one key a line; "#" lines are comments).
set -u
runner=$1
list=$2
prefix=$(basename "$list" .keys)
expected=$(grep -v '^#' "$list" | sed '/^$/d')
actual=$(QT_QPA_PLATFORM=offscreen "$runner" --keys 2>/dev/null | grep -E "^${prefix}(_|#)")
if ! diff -u <(printf '%s\n' "$expected") <(printf '%s\n' "$actual"); then
  echo "keys of ${prefix} differ from ${list}"
  exit 1
fi
