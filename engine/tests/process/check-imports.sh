#!/usr/bin/env bash
# What tov3.exe links: nothing of an outside library. The medium drivers and the password
# library are loaded by name at run time and their entry points looked up by name.
set -uo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
source "$top/cmake/export-table.sh" "$1"
source "$top/cmake/import-table.sh"
uses_only
end_import_check
