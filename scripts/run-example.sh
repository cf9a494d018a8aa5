#!/bin/sh
# Installs what is missing, builds what scoring needs (the engine, the
# scoring module, wy-run and the converter; no tests, benchmarks or fuzz
# targets) in build-run/, installs it into build-run/prefix and scores the
# bundled example (examples/retail) with wy-run from there: prints the scored
# CSV and a one-line summary.
#
#   scripts/run-example.sh [Records | Fields]   the scoring mode (Records)
#
# CMAKE_BUILD_PARALLEL_LEVEL sets the number of build jobs (all processors
# otherwise); CCACHE_DIR moves the compiler cache.
set -eu
cd "$(dirname "$0")/.."

mode=$(echo "${1:-Records}" | tr 'A-Z' 'a-z')
case "$mode" in
  records | fields) ;;
  *) echo "usage: $0 [Records | Fields]" >&2; exit 2 ;;
esac

# Standard output carries the scored CSV and the summary only; installing
# and building report on standard error.
./scripts/install-deps.sh >&2

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/pemb-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}

build=build-run
cmake -G Ninja -S . -B "$build" -DPEMB_WERROR=ON -DPEMB_BUILD_TESTS=OFF \
  -DPEMB_BUILD_BENCHMARKS=OFF -DPEMB_BUILD_FUZZERS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target wy-run ryscoringmodule pemb_converter_jar >&2
prefix="$PWD/$build/prefix"
cmake --install "$build" --prefix "$prefix" --component scoring >/dev/null

example=examples/retail
scored="$prefix/scored-$mode.csv"
start=$(date +%s.%N)
ZEFO="$prefix" "$prefix/bin/wy-run" "$prefix/lib/libryscoringmodule.so" "$example/container" \
  "$example/settings-$mode.xml" "$example/records.csv" "$scored"
end=$(date +%s.%N)

cat "$scored"
# Records mode writes one row per match; Fields mode one row per record
# ending in a "T" or "F" flag per selected category.
records=$(($(wc -l <"$example/records.csv") - 1))
if [ "$mode" = records ]; then
  matches=$(($(wc -l <"$scored") - 1))
else
  inputs=$(head -n 1 "$example/records.csv" | awk -F, '{ print NF }')
  matches=$(awk -F, -v inputs="$inputs" '
    NR == 1 { flags = NF - inputs; next }
    { for (i = NF - flags + 1; i <= NF; i++) if ($i == "T") m++ }
    END { print m + 0 }' "$scored")
fi
awk -v r="$records" -v m="$matches" -v s="$start" -v e="$end" \
  'BEGIN { printf "%d records, %d matches, %.3f s\n", r, m, e - s }'
