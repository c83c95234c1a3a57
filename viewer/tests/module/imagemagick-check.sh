#!/usr/bin/env bash
# The pictures the viewer saved, read back by ImageMagick: viewer_module_tests leaves them in
# bin/viewer-saved (Save As of a 61 x 37 BMP whose left half is (200, 40, 10) and right half
# (10, 80, 220), and the face of a 64 x 48 picture file dragged out as a picture file).
set -euo pipefail
dir=${TOV_BUILD_DIR:?}/bin/viewer-saved
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
kind_is() {   # kind_is file "FORMAT WxH"
    local got
    got=$(identify -format '%m %wx%h' "$1" 2>/dev/null) || got="unreadable"
    [ "$got" = "$2" ] && echo "ok: $(basename "$1") is $2" || fail "$(basename "$1") is $got, not $2"
}
colour_near() {   # colour_near file x y r g b tolerance
    local got
    got=$(convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info:)
    read -r r g b <<<"$got"
    if [ $((r > $4 ? r - $4 : $4 - r)) -le "$7" ] && [ $((g > $5 ? g - $5 : $5 - g)) -le "$7" ] &&
       [ $((b > $6 ? b - $6 : $6 - b)) -le "$7" ]; then
        echo "ok: $(basename "$1") ($2, $3) is $got"
    else
        fail "$(basename "$1") ($2, $3) is $got, not $4 $5 $6"
    fi
}
for f in saved.BMP.bmp kept.bmp; do
    kind_is "$dir/$f" "BMP3 61x37"
    colour_near "$dir/$f" 5 5 200 40 10 0
    colour_near "$dir/$f" 55 30 10 80 220 0
done
for f in saved.jpg saved.upf.jpg; do
    kind_is "$dir/$f" "JPEG 61x37"
    colour_near "$dir/$f" 5 5 200 40 10 24
    colour_near "$dir/$f" 55 30 10 80 220 24
done
# The picture file: its header's signature and size, then the JPEG image behind it.
upf=$dir/dragged.upf
if [ "$(head -c 7 "$upf")" = "PXMUPF1" ]; then echo "ok: dragged.upf has the picture-file header"; else fail "dragged.upf has no picture-file header"; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tail -c +65 "$upf" >"$work/image.jpg"
kind_is "$work/image.jpg" "JPEG 12x16"
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all saved pictures read back"
