#!/usr/bin/env bash
# The image library's BMP and JPEG reading and writing held up against ImageMagick's:
# ImageMagick writes the fixtures, pixmora_probe.exe (under Wine) reads them back as PPM and
# writes its own files, which ImageMagick then reads.
#   imagemagick-check.sh PROBE_EXE
set -euo pipefail
probe=$1
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../../../cmake/wine-run.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/pixmora-im.XXXXXX")
trap 'rm -rf "$work"' EXIT
winpath() { local p; p=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); printf 'Z:%s' "${p//\//\\}"; }
probe() { bash "$wine_run" "$probe" "$1" "$(winpath "$2")" "$(winpath "$3")" "${@:4}"; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# compare prints its figure on standard error and answers 1 for "different".
metric() { compare -metric "$1" "$2" "$3" null: 2>&1 >/dev/null | awk '{print $1}' || true; }
exact() {   # exact what reference picture
    local ae
    ae=$(metric AE "$2" "$3")
    [ "$ae" = "0" ] && echo "ok: $1 (no pixel differs)" || fail "$1: $ae pixels differ"
}
close() {   # close what minimum-PSNR reference picture
    local psnr
    psnr=$(metric PSNR "$3" "$4")
    if awk -v p="$psnr" -v m="$2" 'BEGIN { exit !(p == "inf" || p + 0 >= m) }'; then
        echo "ok: $1 (PSNR $psnr dB)"
    else
        fail "$1: PSNR $psnr dB, below $2"
    fi
}
size_is() {   # size_is what WxH file
    local s
    s=$(identify -format '%wx%h' "$3")
    [ "$s" = "$2" ] && echo "ok: $1 is $2" || fail "$1 is $s, not $2"
}

cd "$work"
# An odd width, so that rows are padded; smooth enough for JPEG to stay close.
convert -size 61x37 gradient:'#2050e0-#f0c020' \( -size 61x37 gradient:'#000000-#808080' -rotate 90 -resize 61x37! \) \
        -compose plus -composite -depth 8 -type TrueColor BMP3:ref24.bmp
convert ref24.bmp -colors 16 -type Palette BMP3:ref8.bmp
convert ref24.bmp -quality 95 ref.jpg

probe topnm ref24.bmp r24.ppm && exact "24-bit BMP read" ref24.bmp r24.ppm || fail "24-bit BMP read"
probe topnm ref8.bmp r8.ppm && exact "8-bit BMP read" ref8.bmp r8.ppm || fail "8-bit BMP read"
probe topnm ref.jpg rj.ppm && close "JPEG read" 38 ref.jpg rj.ppm || fail "JPEG read"

probe save ref24.bmp out.bmp && exact "BMP written" ref24.bmp out.bmp || fail "BMP written"
probe save ref24.bmp part.bmp 5 3 25 20 || fail "BMP part written"
convert ref24.bmp -crop 20x17+5+3 +repage crop.ppm
size_is "BMP part" 20x17 part.bmp
exact "BMP part written" crop.ppm part.bmp
probe save ref24.bmp out.jpg && size_is "JPEG written" 61x37 out.jpg || fail "JPEG written"
close "JPEG written" 30 ref24.bmp out.jpg
probe save ref24.bmp out.upf || fail "picture file written"
tail -c +65 out.upf > embedded.jpg
size_is "picture file's JPEG" 61x37 embedded.jpg
close "picture file's JPEG" 30 ref24.bmp embedded.jpg
probe topnm out.upf ru.ppm && close "picture file read" 30 ref24.bmp ru.ppm || fail "picture file read"

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "all checks passed"
