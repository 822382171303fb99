#!/usr/bin/env bash
# Installs what is missing, builds the program and every test once, under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs all tests there, then the fuzz targets over their corpora and
# a bounded run of fresh inputs.
# Exits non-zero on any failure. The time of each phase goes to build/test_sh_times, which
# scripts/build_profile reads.
set -euo pipefail
cd "$(dirname "$0")"

started=$SECONDS
scripts/setup
scripts/check_sources
scripts/check_windows

# A sanitizer build's unit takes up to 3 GB to compile and a test program up to 1.5 GB to run:
# on a machine with many cores and little memory, fewer at once.
mem_kb=$(awk '/^MemTotal:/ {print $2}' /proc/meminfo)
cap() { local n=$1 most=$2; [ "$most" -lt 1 ] && most=1; [ "$n" -gt "$most" ] && n=$most; echo "$n"; }
jobs=${BEXLORA_JOBS:-$(cap "$(nproc)" $((mem_kb / (3 * 1024 * 1024))))}
# Test programs spend most of their time waiting on the event loop, so several share a core.
test_jobs=${BEXLORA_TEST_JOBS:-$(cap $((jobs * 3)) $((mem_kb * 2 / (3 * 1024 * 1024))))}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/bexlora-ccache}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Paths relative to the checkout, so a fresh clone elsewhere still hits the cache.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
export QT_QPA_PLATFORM=offscreen

# Line tables only: enough for sanitizer and crash traces, and a good deal faster to compile.
# Unoptimized: at -O1 a unit compiles far slower and the tests, which mostly wait, gain little.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DBEXLORA_SANITIZE=ON >/dev/null
build_started=$SECONDS
cmake --build build -j "$jobs"
build_seconds=$((SECONDS - build_started))

# The credential-store path of the local store needs a Secret Service on a D-Bus session.
run_ctest() {
  local dir=$1
  shift
  # A throwaway keyring in its own home: the developer's own keyring is never touched, and a
  # non-empty password makes the daemon create the login collection that QtKeychain writes to.
  dbus-run-session -- bash -c '
    keyring_home=$(mktemp -d)
    printf "bexlora-test" | HOME=$keyring_home XDG_DATA_HOME=$keyring_home/.local/share \
      gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
    rc=0
    ctest --test-dir "$0" --output-on-failure -j "$1" "${@:2}" || rc=$?
    rm -rf "$keyring_home"
    exit $rc' "$dir" "$test_jobs" "$@"
}
# Leaks are not checked: Qt keeps a good deal allocated until exit on purpose.
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
tests_started=$SECONDS
run_ctest build
tests_seconds=$((SECONDS - tests_started))

# The fuzz targets (a clang build of its own, in build-fuzz/), each over its seed corpus and then
# a fixed count of fresh inputs from a fixed seed, so that what one run finds the next finds too.
scripts/fuzz --runs "${BEXLORA_FUZZ_RUNS:-50000}"
printf 'build %s\ntests %s\ntotal %s\n' "$build_seconds" "$tests_seconds" "$((SECONDS - started))" >build/test_sh_times
