#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's own prefix, with code page 932.
# The prefix is made by scripts/prefix.sh before the tests run; WINEPREFIX may be preset
# by a test that needs a prefix of its own.
: "${WINEPREFIX:=${TOV_BUILD_DIR:-$PWD}/wineprefix}"
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d;mshtml=d}
# Set only for Wine: the shell itself may have no Japanese locale installed. The prefix's
# own compiled locale (scripts/prefix.sh), when there is one, lets files have Japanese names.
locale=()
[ -d "$WINEPREFIX/locale/ja_JP.UTF-8" ] && locale=(LOCPATH="$WINEPREFIX/locale")
run=(env "${locale[@]}" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 wine "$@")
if [ -z "${TOV_WINE_DETACHED_OUTPUT:-}" ]; then
    exec "${run[@]}"
fi

# Under ctest: a Wine program may start the wineserver, the services and the desktop process,
# which take over its standard output and error and outlive it; ctest would wait for them to
# let go of the test's pipe (tens of seconds, until they end). The program writes to a file
# instead, which is passed on as it grows and to its end once the program has ended.
out=$(mktemp "${TMPDIR:-/tmp}/tov-wine-run.XXXXXX")
trap 'kill "$pid" 2>/dev/null' TERM INT HUP
for attempt in 1 2; do
    "${run[@]}" >"$out" 2>&1 &
    pid=$!
    tail -s 0.1 -n +1 -f --pid="$pid" "$out"
    wait "$pid"
    status=$?
    # Now and then the Wine loader itself dies by a signal under load, before the program has
    # run at all: that start is made once more. A program that wrote anything is never rerun.
    if [ "$attempt" -eq 1 ] && [ "$status" -gt 128 ] && [ ! -s "$out" ]; then
        echo "wine-run: Wine ended by signal $((status - 128)) before $1 started; starting it again" >&2
        continue
    fi
    break
done
rm -f "$out"
trap - TERM INT HUP
# A program ended by a signal is reported as ended by that signal.
if [ "$status" -gt 128 ] && [ "$status" -lt 160 ]; then
    kill -s "$((status - 128))" "$$"
fi
exit "$status"
