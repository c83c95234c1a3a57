#!/usr/bin/env bash
# What viewer.dll takes from other libraries: only the calls each is known to give. The
# viewer control is reached through COM by its class identifier, never linked.
set -uo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
source "$top/cmake/export-table.sh" "$1"
source "$top/cmake/import-table.sh"
uses_only pixmora.dll bolix.dll VEMOParts.dll
imports_only pixmora.dll < "$top/outside/pixmora/calls.txt"
imports_only bolix.dll < "$top/outside/bolix/calls.txt"
# The parts library: its tool bar, its balloon, the application object with the five
# getters of the line and send settings and of the font, and the message ids.
imports_only VEMOParts.dll <<'LIST'
MsgId
GetPartsApp()
CVEMOPartsApp::GetAppFont(unsigned int)
CVEMOPartsApp::GetLineMode(unsigned int)
CVEMOPartsApp::GetLineType()
CVEMOPartsApp::GetLineInfo()
CVEMOPartsApp::GetSendMode()
CPIMToolBar::*
CPIMBalloon::*
LIST
end_import_check
