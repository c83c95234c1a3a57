#!/usr/bin/env bash
# Benchmark of the application side: requests per second of the cheapest round trip through
# the engine and through the platform alone (in rounds taken in turn), their ratio, and what
# the engine holds (objects, private bytes); between two such measurements, applications
# killed while their request is held at a server and deliveries into stale mappings, with the
# rates before and after them. Usage: bench-apps.sh [REQUESTS] [FAULTS] (default 50000, 10).
# Needs a built cross build (scripts/build.sh) and its prefix (scripts/prefix.sh).
exec "$(dirname "$0")/bench-run.sh" tovbench.exe "${1:-50000}" "${2:-10}"
