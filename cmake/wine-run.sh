#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's own prefix, with code page 932.
# The prefix is made by scripts/prefix.sh before the tests run; WINEPREFIX may be preset
# by a test that needs a prefix of its own.
: "${WINEPREFIX:=${TOV_BUILD_DIR:-$PWD}/wineprefix}"
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d;mshtml=d}
# Set only for Wine: the shell itself may have no Japanese locale installed.
exec env LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 wine "$@"
