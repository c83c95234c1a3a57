#!/usr/bin/env bash
# Set-up, build, then the main job: the engine runs on its default settings under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
"$top/scripts/prefix.sh" "$top/build/win/wineprefix"
exec "$top/tools/main-job.sh" "$top/build/win"
