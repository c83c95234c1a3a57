#!/usr/bin/env bash
# Makes a Wine prefix that runs windows without a display (null graphics driver).
# Usage: prefix.sh DIR   (does nothing when DIR is already a ready prefix)
set -euo pipefail
dir=$1
[ -f "$dir/.tov-ready" ] && exit 0
mkdir -p "$dir"
export WINEPREFIX=$(cd "$dir" && pwd) WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
env LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 wineboot -i >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
wineserver -w || true
wineserver -k || true
touch "$dir/.tov-ready"
