#!/usr/bin/env bash
# Builds the fuzz target of the engine's packet readers (build/fuzz: clang, libFuzzer,
# AddressSanitizer, UBSan) and runs it for SECONDS (default 60) from the seed corpus in
# engine/fuzz/seeds. Fails on any crash, leak or sanitizer report; the input that caused it
# is left in build/fuzz/ as crash-*, leak-* or timeout-*.
#   scripts/fuzz.sh [SECONDS]     run
#   scripts/fuzz.sh --seeds       rewrite the seed corpus from the packets the tests build
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build/fuzz"
cmake -S "$top/engine/fuzz" -B "$out" -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j "$(nproc)" >/dev/null
if [ "${1:-}" = "--seeds" ]; then
  rm -f "$top"/engine/fuzz/seeds/*
  "$out/make_seeds" "$top/engine/fuzz/seeds"
  exit 0
fi
seconds=${1:-60}
mkdir -p "$out/corpus"
echo "== fuzzing the packet readers for ${seconds}s"
"$out/packet_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -artifact_prefix="$out/" -print_final_stats=1 "$out/corpus" "$top/engine/fuzz/seeds" \
    >"$out/last-run.log" 2>&1 || { tail -n 60 "$out/last-run.log"; echo "fuzz: FAILED"; exit 1; }
grep -E '^stat::number_of_executed_units|^Done ' "$out/last-run.log" || true
echo "fuzz: passed"
