#!/usr/bin/env bash
# Benchmark of the time bar: painting a day of 10, 100 and 1,000 schedules beside the bare
# bar (the floor), and loading those days into the bar's lanes, interleaved in rounds, as
# medians, ratios to the floor and time per item against n log n. Usage:
# bench-timebar.sh [ROUNDS] (default 15). Needs a built cross build (scripts/build.sh).
exec "$(dirname "$0")/bench-run.sh" timebarbench.exe "${1:-15}"
