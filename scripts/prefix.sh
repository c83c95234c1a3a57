#!/usr/bin/env bash
# Makes a Wine prefix: by default one that runs windows without a display (null graphics
# driver); with "x11" one that draws on the X display of $DISPLAY, with Wine drawing the
# window frames itself (no window manager needed), for pictures taken under Xvfb.
# Every prefix maps the Japanese font faces the parts ask for ("ＭＳ Ｐゴシック", "ＭＳ ゴシック")
# to the IPA Gothic fonts of the system, so Japanese text shows in a Japanese font.
# Beside the prefix, in DIR/locale, it compiles the Japanese UTF-8 locale of the system's
# locale sources, which Wine needs (through LOCPATH, see cmake/wine-run.sh) to give files
# Japanese names; code page 932 itself comes from LANG alone. The viewer control of the
# build beside the prefix (DIR/../bin/ruxctl.dll), once built, is registered in it.
# Usage: prefix.sh DIR [x11]   (does nothing when DIR is already a ready prefix)
set -euo pipefail
dir=$1
mode=${2:-null}
mkdir -p "$dir"
export WINEPREFIX=$(cd "$dir" && pwd) WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
if [ ! -d "$dir/locale/ja_JP.UTF-8" ]; then
    mkdir -p "$dir/locale"
    localedef -i ja_JP -f UTF-8 "$dir/locale/ja_JP.UTF-8" >/dev/null 2>&1 ||
        echo "prefix: no Japanese locale could be made; Japanese file names will fail" >&2
fi
export LOCPATH=$WINEPREFIX/locale
wine_ja() { env LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$@"; }
# A .reg file in UTF-16, so the Japanese value names reach the registry unchanged.
import_reg() {
    local file=$WINEPREFIX/tov-settings.reg
    { printf '\xff\xfe'; printf 'Windows Registry Editor Version 5.00\r\n\r\n%s' "$1" | iconv -f UTF-8 -t UTF-16LE; } >"$file"
    wine_ja wine regedit /S "$(wine_ja winepath -w "$file")" >/dev/null 2>&1
    rm -f "$file"
}
changed=0
if [ ! -f "$dir/.tov-ready" ]; then
    wine_ja wineboot -i >/dev/null 2>&1 || true
    if [ "$mode" = x11 ]; then
        import_reg $'[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n"Decorated"="N"\r\n'
    else
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    fi
    changed=1
    touch "$dir/.tov-ready"
fi
if [ ! -f "$dir/.tov-fonts" ]; then
    import_reg $'[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"ＭＳ Ｐゴシック"="IPAPGothic"\r\n"ＭＳ ゴシック"="IPAGothic"\r\n'
    changed=1
    touch "$dir/.tov-fonts"
fi
# The viewer control (ruxctl.dll of the build beside the prefix) registered in the prefix
# as any in-process server is, with regsvr32; again whenever the DLL is newer.
control=$(cd "$dir/.." && pwd)/bin/ruxctl.dll
if [ -f "$control" ] && { [ ! -f "$dir/.tov-ruxctl" ] || [ "$control" -nt "$dir/.tov-ruxctl" ]; }; then
    if wine_ja wine regsvr32 /s "$(wine_ja winepath -w "$control")" >/dev/null 2>&1; then
        touch "$dir/.tov-ruxctl"
        changed=1
    else
        echo "prefix: the viewer control could not be registered" >&2
    fi
fi
if [ $changed -eq 1 ]; then
    wineserver -w || true
    wineserver -k || true
fi
