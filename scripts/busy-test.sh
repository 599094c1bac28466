#!/usr/bin/env bash
# Runs `make test` on a fresh clone of this repository's HEAD while busy loops load every core, and reports
# the slowest tests. Every pass runs (make -k); any test that fails, or that takes more than the limit, fails
# the run.
#
#   scripts/busy-test.sh [--loops N] [--limit SECONDS] [--busy-build] [--keep]
#
# --loops       busy processes beside the run (default: four per core)
# --limit       the longest a single test may take (default: 60 s)
# --busy-build  start the loads before the three builds too (default: the clone is built first, so that the
#               loads meet the tests; `make test` then finds the builds done)
# --keep        keep the clone and its logs (its folder is printed either way)
set -uo pipefail

loops=$((4 * $(nproc)))
limit=60
keep=0
busy_build=0
while [ $# -gt 0 ]; do
  case "$1" in
    --loops) loops="$2"; shift 2 ;;
    --limit) limit="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    --busy-build) busy_build=1; shift ;;
    *) echo "usage: $0 [--loops N] [--limit SECONDS] [--busy-build] [--keep]" >&2; exit 2 ;;
  esac
done

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel) || exit 2
work=$(mktemp -d "${TMPDIR:-/tmp}/busy-test.XXXXXX") || exit 2
chmod 755 "$work" # tests run programs of the build as another user
pids=()
stop_loops() {
  [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null
  pids=()
}
finish() {
  stop_loops
  if [ "$keep" -eq 0 ]; then rm -rf "$work"; fi
}
trap finish EXIT
trap 'exit 130' INT TERM

git clone -q "$repo" "$work/clone" || exit 2
echo "clone of $(git -C "$work/clone" rev-parse --short HEAD) in $work/clone; $loops busy loops on $(nproc) cores"

if [ "$busy_build" -eq 0 ]; then
  build_start=$(date +%s)
  if ! make -C "$work/clone" build build-sanitize build-tsan >"$work/make-build.log" 2>&1; then
    keep=1
    echo "the build failed (log: $work/make-build.log)"
    exit 1
  fi
  echo "built without load in $(( $(date +%s) - build_start )) s"
fi

for _ in $(seq "$loops"); do
  sh -c 'while :; do :; done' &
  pids+=($!)
done

start=$(date +%s)
make -k -C "$work/clone" test >"$work/make-test.log" 2>&1
status=$?
end=$(date +%s)
stop_loops

echo "make test: exit $status after $((end - start)) s (log: $work/make-test.log)"
# Per-test times from ctest's lines: "  N/M Test #K: Name ....   Passed   1.23 sec".
times=$(awk '
  /Test +#[0-9]+: / {
    name = $0; sub(/.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
    secs = $0; sub(/ sec.*/, "", secs); sub(/.* /, "", secs)
    print secs, name
  }' "$work/make-test.log" | sort -rn)
echo "$times" | head -n 15 | sed 's/^/  slowest: /'
grep -E "tests passed|tests failed|\*\*\*Timeout|\(Failed\)" "$work/make-test.log" | sed 's/^/  /'
over=$(echo "$times" | awk -v limit="$limit" '$1 + 0 > limit' | wc -l)
if [ "$over" -gt 0 ]; then
  echo "$over test(s) took more than $limit s"
  [ "$status" -eq 0 ] && status=1
fi

if [ "$status" -ne 0 ]; then keep=1; echo "kept $work for the log"; fi
exit "$status"
