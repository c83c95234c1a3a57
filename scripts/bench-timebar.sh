#!/usr/bin/env bash
# Benchmark of the time bar: painting a day of 10, 100 and 1,000 schedules beside the bare
# bar (the floor), and loading those days into the bar's lanes, interleaved in rounds, as
# medians, ratios to the floor and time per item against n log n. Usage:
# bench-timebar.sh [ROUNDS] (default 15). Needs a built cross build (scripts/build.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOV_BUILD_DIR:-$top/build/win}
export TOV_BUILD_DIR=$build
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
"$top/scripts/prefix.sh" "$WINEPREFIX"
cd "$build/bin"
exec "$top/cmake/wine-run.sh" ./timebarbench.exe "${1:-15}"
