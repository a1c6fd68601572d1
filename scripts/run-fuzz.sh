#!/bin/sh
# Runs each fuzz target of BUILD (default build-fuzz, made by `make fuzz`)
# for SECONDS (default 60), all at once, from the seed corpus kept in
# fuzz/corpus. What a fuzzer finds new goes to BUILD/corpus and a failing
# input to BUILD/artifacts, never into the tree. Fails when a target fails,
# with the end of its output.
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-build-fuzz}" && pwd)"
seconds="${2:-60}"
mkdir -p "$build/artifacts"
pids=""
for target in reader line_editor key_decoder; do
  case $target in
    reader) length=20000 ;;
    line_editor) length=600 ;;
    *) length=512 ;;
  esac
  mkdir -p "$build/corpus/$target"
  "$build/fuzz_$target" -max_total_time="$seconds" -max_len="$length" -timeout=20 \
    -artifact_prefix="$build/artifacts/$target-" "$build/corpus/$target" "$root/fuzz/corpus/$target" \
    >"$build/fuzz_$target.log" 2>&1 &
  pids="$pids $!:$target"
done
status=0
for entry in $pids; do
  target=${entry#*:}
  if wait "${entry%%:*}"; then
    echo "fuzz_$target: $(grep -o 'Done [0-9]* runs' "$build/fuzz_$target.log" | tail -n 1) in $seconds s, no fault"
  else
    echo "fuzz_$target failed; the end of $build/fuzz_$target.log:"
    tail -n 40 "$build/fuzz_$target.log"
    status=1
  fi
done
exit $status
