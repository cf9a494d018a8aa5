#!/bin/sh
# Installs what is missing, configures, builds and runs every test.
#
#   scripts/test.sh              the normal build (build/), then the sanitizer
#                                build (build-asan/)
#   scripts/test.sh --quick      the normal build only
#   scripts/test.sh --sanitize   the sanitizer build only: clang with
#                                AddressSanitizer + UndefinedBehaviorSanitizer,
#                                the fuzz targets run briefly
#
# Exits non-zero when anything fails.
set -eu
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

# The compiler cache lives outside the repository so clean clones share it.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/pemb-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# The tests share a precompiled header; without these the cache passes over
# every test source.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
jobs=$(nproc 2>/dev/null || echo 2)

# run_suite <build dir> <cmake options...>
# The brief fuzz runs (label fuzz, each a fixed number of inputs on one core)
# go beside the other tests rather than after them, at a lower priority: they
# take the cores the others leave idle while waiting on processes, Java VMs
# and sockets, and finish once the others are done. Their report follows the
# others'.
run_suite() {
  build=$1
  shift
  cmake -G Ninja -S . -B "$build" "$@" || return 1
  cmake --build "$build" -j "$jobs" || return 1
  status=0
  fuzz=""
  if (cd "$build" && ctest -N -L fuzz | grep -q "Test *#"); then
    (cd "$build" && nice ctest --output-on-failure -j "$jobs" -L fuzz) >"$build/fuzz-tests.log" 2>&1 &
    fuzz=$!
  fi
  (cd "$build" && ctest --output-on-failure -j "$jobs" -LE fuzz) || status=1
  if [ -n "$fuzz" ]; then
    wait "$fuzz" || status=1
    cat "$build/fuzz-tests.log"
  fi
  return $status
}

# Debug information in these builds is line tables only: enough for a
# debugger's or a sanitizer's stack trace with file and line, and a fraction of
# full debug information's compile and link time. A build configured by hand
# elsewhere keeps -g.
normal() {
  run_suite build -DPEMB_WERROR=ON -DPEMB_REQUIRE_JAVA=ON \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
}

sanitized() {
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  run_suite build-asan -DPEMB_WERROR=ON -DPEMB_REQUIRE_JAVA=ON -DPEMB_SANITIZE=ON -DPEMB_BUILD_FUZZERS=ON -DPEMB_BUILD_BENCHMARKS=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG"
}

case "${1:-}" in
  "")
    normal || exit 1
    sanitized || exit 1
    ;;
  --quick) normal || exit 1 ;;
  --sanitize) sanitized || exit 1 ;;
  *) echo "usage: $0 [--quick | --sanitize]" >&2; exit 2 ;;
esac
