#!/bin/bash
# Builds the libFuzzer target under AddressSanitizer and
# UndefinedBehaviorSanitizer and fuzzes the whole program for a while.
#
#   tools/fuzz.sh [seconds]        (default 60)
#
# First every saved regression input (tests/fuzz/regressions/) and every
# seed (tests/fuzz/corpus/) is run once; then the fuzzer works on a copy of
# the seeds for the given time.  Exits non-zero on any crash, sanitizer
# report, leak, hang (10 s per input) or memory blow-up (2 GB); the input
# that caused it is left in build-fuzz/artifacts/.
#
# Environment: TPX_FUZZ_JOBS=N runs N fuzzing processes side by side
# (default 1); TPX_FUZZ_BUILD names the build folder (default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
build=${TPX_FUZZ_BUILD:-build-fuzz}
case $build in /*) ;; *) build="$root/$build" ;; esac
jobs=${TPX_FUZZ_JOBS:-1}

# ---- tools ---------------------------------------------------------------
fuzzer_runtime() {
  local rt
  rt=$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a 2>/dev/null) || return 1
  [ -f "$rt" ]
}
if ! command -v clang++ >/dev/null || ! fuzzer_runtime; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq clang libclang-rt-dev
fi
tools/setup.sh

# ---- build -----------------------------------------------------------------
CC=clang CXX=clang++ cmake -S . -B "$build" -DTPX_FUZZ=ON -DTPX_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" --target tpx_fuzz -j "$(nproc)"
fuzzer="$build/tpx_fuzz"

# ---- run -------------------------------------------------------------------
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
work="$build/fuzz-work"
artifacts="$build/artifacts"
rm -rf "$work"
mkdir -p "$work/corpus" "$artifacts"
cp tests/fuzz/corpus/* "$work/corpus/"
log="$work/fuzz.log"
options=(-dict="$root/tests/fuzz/tpx.dict" -timeout=10 -rss_limit_mb=2048
         -max_len=4096 -artifact_prefix="$artifacts/")

# A report anywhere in the log fails the run, whatever the exit code.
check_log() {
  if grep -E -q 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: |TPX-FUZZ FAILURE' "$1"; then
    grep -E -m 20 -A 30 'ERROR:|runtime error:|TPX-FUZZ FAILURE' "$1" >&2 || true
    return 1
  fi
}

echo "== regressions and seeds"
inputs=(tests/fuzz/corpus/*)
if compgen -G "tests/fuzz/regressions/*" >/dev/null; then inputs+=(tests/fuzz/regressions/*); fi
if ! (cd "$work" && "$fuzzer" "${options[@]}" "${inputs[@]/#/$root/}") >"$work/replay.log" 2>&1 ||
   ! check_log "$work/replay.log"; then
  tail -n 40 "$work/replay.log" >&2
  echo "FAIL: a saved input fails (log: $work/replay.log)" >&2
  exit 1
fi

echo "== fuzzing for ${seconds}s with $jobs job(s)"
status=0
if [ "$jobs" -gt 1 ]; then
  (cd "$work" && "$fuzzer" "${options[@]}" -max_total_time="$seconds" -fork="$jobs" \
     -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 corpus) >"$log" 2>&1 || status=$?
else
  (cd "$work" && "$fuzzer" "${options[@]}" -max_total_time="$seconds" corpus) >"$log" 2>&1 || status=$?
fi
grep -E '^#[0-9]+[[:space:]]+DONE|^#[0-9]+: cov:' "$log" | tail -n 1 || true
if [ "$status" -ne 0 ] || ! check_log "$log"; then
  tail -n 60 "$log" >&2
  echo "FAIL: the fuzzer found a fault (exit $status; log: $log; inputs: $artifacts)" >&2
  exit 1
fi
echo "fuzzing: no crash, report or hang in ${seconds}s"
