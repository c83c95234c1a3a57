#!/usr/bin/env bash
# The main job: the engine on its default settings under Wine.
#
# Starts tov3.exe in the build's prefix, shows with tovprobe that its window exists and
# answers, then stops it: first as an application would, with WM_CLOSE; while the engine
# does not yet end itself on WM_CLOSE, the process started here is ended by its own process
# id. Usage: main-job.sh BUILD_DIR (the cross build, e.g. build/win).
set -euo pipefail
build=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
bin=$build/bin
run=$top/cmake/wine-run.sh
export TOV_BUILD_DIR=$build
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}

cd "$bin"
if "$run" ./tovprobe.exe gone 0 >/dev/null; then :; else
    echo "main job: an engine is already running in $WINEPREFIX; not starting another" >&2
    exit 1
fi

echo "main job: starting tov3.exe (default settings, prefix $WINEPREFIX)"
"$run" ./tov3.exe &
engine=$!
stop_engine() {
    if kill -0 "$engine" 2>/dev/null; then
        echo "main job: ending the engine process $engine"
        kill "$engine" 2>/dev/null || true
        wait "$engine" 2>/dev/null || true
    fi
}
trap stop_engine EXIT

status=0
"$run" ./tovprobe.exe find 30 || status=$?
if [ "$status" -ne 0 ]; then
    echo "main job: the engine did not come up (tovprobe $status)" >&2
    exit 1
fi

if "$run" ./tovprobe.exe close 5; then
    wait "$engine" && code=0 || code=$?
    echo "main job: the engine ended by itself with exit code $code"
else
    stop_engine
fi
trap - EXIT
"$run" ./tovprobe.exe gone 10
echo "main job: done"
