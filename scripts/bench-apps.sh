#!/usr/bin/env bash
# Benchmark of the application side: requests per second of the cheapest round trip through
# the engine and through the platform alone, their ratio, and what the engine holds (objects,
# private bytes) before and after the run. Usage: bench-apps.sh [REQUESTS] (default 100000).
# Needs a built cross build (scripts/build.sh) and its prefix (scripts/prefix.sh).
exec "$(dirname "$0")/bench-run.sh" tovbench.exe "${1:-100000}"
