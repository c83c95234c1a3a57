#!/usr/bin/env bash
# Runs a benchmark program of the cross build in the build's Wine prefix (made when it is
# missing), from the build's bin folder, as the tests run theirs. Usage: bench-run.sh
# PROGRAM [ARGUMENT...]; the bench-*.sh scripts use it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOV_BUILD_DIR:-$top/build/win}
export TOV_BUILD_DIR=$build
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
"$top/scripts/prefix.sh" "$WINEPREFIX"
cd "$build/bin"
exec "$top/cmake/wine-run.sh" "./$1" "${@:2}"
