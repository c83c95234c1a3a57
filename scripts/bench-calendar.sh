#!/usr/bin/env bash
# Benchmark of the calendar's day colouring: the one-month calendar's paint with its colouring
# for databases of 0, 100 and 1,000 anniversaries and holidays beside the same grid painted
# without colouring (the floor), interleaved in rounds, as medians and ratios; and the holiday
# masks of every month of 1901-2099, cold and cached. Usage: bench-calendar.sh [ROUNDS]
# (default 15). Needs a built cross build (scripts/build.sh).
exec "$(dirname "$0")/bench-run.sh" calbench.exe "${1:-15}"
