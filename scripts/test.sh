#!/usr/bin/env bash
# Set-up, build, then every test: the cross build's tests under Wine and the portable
# code's tests natively under AddressSanitizer and UBSan, and a short fuzz run of the packet
# and block readers.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
"$top/scripts/prefix.sh" "$top/build/win/wineprefix"
jobs=$(nproc)
status=0
echo "== native tests (sanitizers)"
ctest --test-dir "$top/build/native" --output-on-failure -j "$jobs" || status=1
echo "== fuzz targets of the packet and block readers (bounded run)"
"$top/scripts/fuzz.sh" 50 || status=1
echo "== Windows tests under Wine"
export TOV_BUILD_DIR="$top/build/win"
ctest --test-dir "$top/build/win" --output-on-failure -j "$jobs" || status=1
WINEPREFIX="$top/build/win/wineprefix" wineserver -k 2>/dev/null || true
exit $status
