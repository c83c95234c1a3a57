#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UBSan) and runs them side by
# side for SECONDS (default 60) from their seed corpora:
#   packet_fuzz    the engine's packet readers (build/fuzz, seeds in engine/fuzz/seeds)
#   transfer_fuzz  the parts' readers of dropped and pasted blocks and the image library's
#                  picture-file reader (build/fuzz-transfer, seeds in parts/fuzz/seeds)
#   viewer_fuzz    what the viewer reads itself: the BMP image of a copy, dropped file
#                  lists and the names they bring (build/fuzz-viewer, seeds in
#                  viewer/fuzz/seeds)
# Fails on any crash, leak or sanitizer report; the input that caused it is left in the
# target's build folder as crash-*, leak-* or timeout-*.
#   scripts/fuzz.sh [SECONDS]     run
#   scripts/fuzz.sh --seeds       rewrite the seed corpora (the viewer's few seeds are kept)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build/fuzz"
out2="$top/build/fuzz-transfer"
out3="$top/build/fuzz-viewer"
cmake -S "$top/engine/fuzz" -B "$out" -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j "$(nproc)" >/dev/null
cmake -S "$top/parts/fuzz" -B "$out2" -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out2" -j "$(nproc)" >/dev/null
cmake -S "$top/viewer/fuzz" -B "$out3" -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out3" -j "$(nproc)" >/dev/null
if [ "${1:-}" = "--seeds" ]; then
  rm -f "$top"/engine/fuzz/seeds/* "$top"/parts/fuzz/seeds/*
  "$out/make_seeds" "$top/engine/fuzz/seeds"
  "$out2/make_transfer_seeds" "$top/parts/fuzz/seeds"
  exit 0
fi
seconds=${1:-60}
mkdir -p "$out/corpus" "$out2/corpus" "$out3/corpus"
echo "== fuzzing the packet readers and the block readers for ${seconds}s"
"$out/packet_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -artifact_prefix="$out/" -print_final_stats=1 "$out/corpus" "$top/engine/fuzz/seeds" \
    >"$out/last-run.log" 2>&1 &
engine=$!
"$out2/transfer_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -artifact_prefix="$out2/" -print_final_stats=1 "$out2/corpus" "$top/parts/fuzz/seeds" \
    >"$out2/last-run.log" 2>&1 &
blocks=$!
"$out3/viewer_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -artifact_prefix="$out3/" -print_final_stats=1 "$out3/corpus" "$top/viewer/fuzz/seeds" \
    >"$out3/last-run.log" 2>&1 &
viewer=$!
status=0
for run in "$engine:$out" "$blocks:$out2" "$viewer:$out3"; do
  if ! wait "${run%%:*}"; then
    tail -n 60 "${run#*:}/last-run.log"
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^Done ' "${run#*:}/last-run.log" || true
done
[ "$status" -eq 0 ] || { echo "fuzz: FAILED"; exit 1; }
echo "fuzz: passed"
