#!/usr/bin/env bash
# Benchmark of the calendar's day colouring: the one-month calendar's paint with its colouring
# for databases of 0, 100 and 1,000 anniversaries and holidays beside the same grid painted
# without colouring (the floor), interleaved in rounds, as medians and ratios; and the holiday
# masks of every month of 1901-2099, cold and cached. Usage: bench-calendar.sh [ROUNDS]
# (default 15). Needs a built cross build (scripts/build.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOV_BUILD_DIR:-$top/build/win}
export TOV_BUILD_DIR=$build
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
"$top/scripts/prefix.sh" "$WINEPREFIX"
cd "$build/bin"
exec "$top/cmake/wine-run.sh" ./calbench.exe "${1:-15}"
