#!/usr/bin/env bash
# What Jobrask.dll takes from outside libraries: only the calls each is known to give. It
# hands the database object on to the communication library and calls nothing of the
# data-access library itself.
set -uo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
source "$top/cmake/export-table.sh" "$1"
source "$top/cmake/import-table.sh"
uses_only yorlo.dll marquet.dll dufrel.dll vh.dll
imports_only yorlo.dll < "$top/outside/yorlo/calls.txt"
imports_only marquet.dll < "$top/outside/marquet/calls.txt"
imports_only dufrel.dll < "$top/outside/dufrel/calls.txt"
imports_only vh.dll < "$top/outside/vh/calls.txt"
end_import_check
