#!/usr/bin/env bash
# The main job: the engine on its default settings under Wine. Grows with the engine.
set -euo pipefail
build=$1
echo "main job: engine start-up is not built yet; nothing to run"
