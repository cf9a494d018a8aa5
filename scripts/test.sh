#!/bin/sh
# Installs what is missing, configures, builds and runs every test.
#
#   scripts/test.sh              the normal build, in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer
#                                (clang, with the fuzz targets run briefly), in build-asan/
#
# Exits non-zero when anything fails.
set -eu
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build=build
flags=""
case "${1:-}" in
  "") ;;
  --sanitize)
    build=build-asan
    flags="-DPEMB_SANITIZE=ON -DPEMB_BUILD_FUZZERS=ON -DPEMB_BUILD_BENCHMARKS=OFF
           -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    ;;
  *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac

# The compiler cache lives outside the repository so clean clones share it.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/pemb-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

jobs=$(nproc 2>/dev/null || echo 2)
# shellcheck disable=SC2086
cmake -G Ninja -S . -B "$build" $flags
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs"
