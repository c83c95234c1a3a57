#!/usr/bin/env bash
# Pictures of every control and window, taken from the real controls: each picture host
# (build/win/bin/*_pictures.exe) shows its scenes one at a time under Xvfb with Wine's X11
# driver and a Japanese font, and each scene becomes docs/pictures/<scene>.png; then
# docs/pictures.md is written with every picture and its caption, by host.
#
# Usage: scripts/pictures.sh [SCENE...]     (no names: every scene of every host)
#
# Adding a scene:
#   - Scenes live in tools/pictures/<library>/*.cpp; every .cpp there is part of that
#     library's host, <library>_pictures.exe (a new file needs no CMake change).
#   - Write a function with PICTURE_SCENE(name, "caption") (tools/pictures/host/
#     PictureHost.h): build the windows with the library's real controls (PictureFrame gives
#     a shown top-level window), put them in the state to show, and return the screen
#     rectangle to take (PictureRectOf(frame)). The name is the file name: lower case,
#     words joined by "_", starting with the control's name so that a family's pictures
#     stay together.
#   - A new library: a folder tools/pictures/<library>/ with a CMakeLists.txt like that of
#     tools/pictures/parts (add_executable(<library>_pictures ...) linking picture_host).
#   - Run scripts/pictures.sh <name> to take one picture, look at docs/pictures/<name>.png,
#     then scripts/pictures.sh to renew them all and docs/pictures.md, and commit both.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOV_BUILD_DIR:-$top/build/win}
out=$top/docs/pictures
"$top/scripts/setup.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" \
          -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
hosts=()
for d in "$top"/tools/pictures/*/; do
    [ -f "$d/CMakeLists.txt" ] && hosts+=("$(basename "$d")_pictures")
done
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" -j4 --target "${hosts[@]}"
prefix=$build/pictures-prefix
# The display first: the prefix is made on it.
xvfb_pid=
cleanup() {
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -f "${fdfile:-}"
}
trap cleanup EXIT
fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$fdfile" ] && break; sleep 0.1; done
[ -s "$fdfile" ] || { echo "pictures: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$fdfile")
"$top/scripts/prefix.sh" "$prefix" x11
export WINEPREFIX=$prefix
# As the tests run their programs: code page 932, the prefix's Japanese locale.
run() { (cd "$build/bin" && timeout 120 bash "$top/cmake/wine-run.sh" "$@"); }

mkdir -p "$out"
wanted=" $* "
tmp=$(mktemp -d)
failed=0
declare -A listed
page=$tmp/pictures.md
{
    echo "# Pictures of the controls"
    echo
    echo "Taken by \`scripts/pictures.sh\` from the real controls under Wine (X11 driver, Xvfb,"
    echo "IPA Gothic in place of \"ＭＳ Ｐゴシック\" and \"ＭＳ ゴシック\"). Each section is one picture"
    echo "host (\`tools/pictures/<library>\`); the script's header says how to add a scene."
} >"$page"
for host in "${hosts[@]}"; do
    exe=$host.exe
    scenes=$(run "$exe" --list | tr -d '\r') || { echo "pictures: $exe --list failed" >&2; failed=1; continue; }
    printf '\n## %s\n' "${host%_pictures}" >>"$page"
    while IFS=$'\t' read -r name caption; do
        [ -n "$name" ] || continue
        listed[$name]=1
        if [ -z "${*:-}" ] || [[ $wanted == *" $name "* ]]; then
            bmp=$tmp/$name.bmp
            if run "$exe" "$name" "$(run winepath -w "$bmp" | tr -d '\r')" && [ -s "$bmp" ]; then
                convert "$bmp" -strip -define png:exclude-chunks=date,time "$out/$name.png"
                echo "pictures: $name"
            else
                echo "pictures: scene $name of $exe failed" >&2
                failed=1
            fi
        fi
        if [ -f "$out/$name.png" ]; then
            printf '\n%s\n\n![%s](pictures/%s.png)\n' "$caption" "$name" "$name" >>"$page"
        fi
    done <<<"$scenes"
done
# Pictures of scenes that no longer exist go, when every scene was taken.
if [ -z "${*:-}" ]; then
    for f in "$out"/*.png; do
        [ -e "$f" ] || continue
        n=$(basename "$f" .png)
        [ -n "${listed[$n]:-}" ] || rm -f "$f"
    done
fi
cp "$page" "$top/docs/pictures.md"
rm -rf "$tmp"
exit $failed
