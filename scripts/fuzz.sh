#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each one for
# FUZZ_SECONDS (default 60) on its seeds and its growing corpus.
#
#   FUZZ_SECONDS=600 FUZZ_TARGETS="json zip" FUZZ_WORKERS=2 scripts/fuzz.sh
#
# New corpus inputs stay in build/fuzz/corpus/<target>. An input that crashes
# is written to build/fuzz/crashes/<target>/ and the run fails; once the fault
# is fixed, copy the input to tests/fuzz/regressions/<target>/, where
# `make test` replays it. The targets run in the build folder, never in the
# source tree; those that reach files, folders or the network (builtin, run,
# callback, http, aiwire, rag) run in a sandbox of their own
# (tests/fuzz/fuzz_sandbox.h), which needs user namespaces or root.
# TOVIK_FUZZ_TRACE=1 bin/fuzz-<target> <input> shows what an input does.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${FUZZ_SECONDS:-60}
workers=${FUZZ_WORKERS:-1}
jobs=${JOBS:-3}
targets=${FUZZ_TARGETS:-"basic asm int json ini regex zlib zip pathdata builtin run callback http aiwire rag datetime"}
build=$root/build/fuzz
# Scratch files of the targets (archives, extracted entries) stay in memory.
[ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1" -DTOVIK_FUZZ=ON -DTOVIK_TESTS=OFF
fi
cmake --build "$build" -j "$jobs"

# Per target: dictionary, seed folders, longest input.
declare -A dict=([basic]=basic [asm]=asm [int]=asm [json]=json [regex]=regex [ini]=ini
                 [pathdata]=pathdata [run]=basic [callback]=basic [http]=http [aiwire]=aiwire
                 [rag]=rag [datetime]=datetime)
declare -A seeds=([basic]=tests/basic [run]=tests/basic
                  [callback]="tests/fuzz/seeds/callback tests/basic/timers tests/basic/strlist tests/basic/ai")
declare -A maxlen=([basic]=8192 [zip]=16384 [run]=8192 [callback]=8192 [http]=8192 [rag]=8192
                   [builtin]=512 [datetime]=1024)

failed=()
for t in $targets; do
  corpus=$build/corpus/$t
  crashes=$build/crashes/$t
  mkdir -p "$corpus" "$crashes"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -max_len="${maxlen[$t]:-4096}" -artifact_prefix="$crashes/")
  [ -n "${dict[$t]:-}" ] && args+=(-dict="$root/tests/fuzz/dict/${dict[$t]}.dict")
  [ "$workers" -gt 1 ] && args+=(-fork="$workers")
  dirs=("$corpus")
  for d in ${seeds[$t]:-tests/fuzz/seeds/$t} tests/fuzz/regressions/$t; do
    [ -d "$d" ] && dirs+=("$root/$d")
  done
  echo "== fuzz-$t for ${seconds}s"
  if ! (cd "$build" && QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "./bin/fuzz-$t" "${args[@]}" \
        "${dirs[@]}" 2>"fuzz-$t.log"); then
    failed+=("$t")
  fi
  grep -E "^stat::number_of_executed_units|ERROR|SUMMARY" "$build/fuzz-$t.log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Crashes in: ${failed[*]} (inputs in build/fuzz/crashes/, logs in build/fuzz/)"
  exit 1
fi
echo "No crashes."
