#!/usr/bin/env bash
# What VEMOParts.dll takes from outside libraries: only the calls each is known to give.
set -uo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
source "$top/cmake/export-table.sh" "$1"
source "$top/cmake/import-table.sh"
# The data-access library, the schedule data of the time bar, the image library.
uses_only wexa.dll wexaparts.dll pixmora.dll
imports_only wexa.dll < "$top/outside/wexa/calls.txt"
imports_only wexaparts.dll < "$top/outside/wexaparts/calls.txt"
imports_only pixmora.dll < "$top/outside/pixmora/calls.txt"
end_import_check
