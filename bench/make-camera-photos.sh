#!/bin/sh
# Makes a folder of single-picture JPEGs encoded as cameras and photo programs write them, for the
# generation benchmark: 2 to 24 Mpx, about half of them progressive, chroma 4:2:0 or 4:2:2, quality
# 85 to 95, landscape and portrait, and one photo that costs far more to decode than the rest
# (5640 x 3172, progressive 4:2:2 at quality 100, as a photo saved again by a program may be).
#
#   bench/make-camera-photos.sh FOLDER [COUNT]
#
# Unlike make-photos.sh, each photo is one picture, not a mosaic, written with its own encoding. The
# pictures are real photographs from the desktop background packages when they are installed
# (mate-backgrounds, plasma-workspace-wallpapers): the 5640 x 3172 one is mate's elephants photo,
# kept byte for byte; the others are photographs resized to their size with a little noise, as a
# camera's sensor leaves it. Without the packages they are ImageMagick plasma with that noise.
set -eu
out=${1:?usage: make-camera-photos.sh FOLDER [COUNT]}
count=${2:-33}
mkdir -p "$out"

largest=/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg
sources=$( (find /usr/share/backgrounds/mate/nature -name '*.jpg';
    find /usr/share/wallpapers -path '*/contents/images/2560x1600.jpg' \
    \( -path '*/Autumn/*' -o -path '*/ColorfulCups/*' -o -path '*/summer_1am/*' -o -path '*/BytheWater/*' \
    -o -path '*/ColdRipple/*' -o -path '*/EveningGlow/*' -o -path '*/FallenLeaf/*' -o -path '*/Kite/*' \
    -o -path '*/OneStandsOut/*' -o -path '*/Path/*' \)) 2>/dev/null | sort || true)
nsources=$(printf '%s\n' "$sources" | grep -c . || true)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# picture i w h file: a w x h picture, noise as a sensor leaves it.
picture() {
    if [ "$nsources" -gt 0 ]; then
        src=$(printf '%s\n' "$sources" | sed -n "$(( $1 % nsources + 1 ))p")
        convert -quiet "$src" -resize "$2x$3^" -gravity center -extent "$2x$3" \
            -seed "$1" -attenuate 0.25 +noise Gaussian "$4"
    else
        convert -size "$(( $2 / 4 ))x$(( $3 / 4 ))" -seed "$1" plasma:fractal -blur 0x1 -resize "$2x$3!" \
            -seed "$1" -attenuate 0.4 +noise Gaussian "$4"
    fi
}

# The costliest photo first in name order, so that a peer working in that order starts it first.
name=$(printf '%s/IMG_%04d.jpg' "$out" 1)
if [ -f "$largest" ]; then
    cp "$largest" "$name"
else
    picture 0 5640 3172 "$tmp/p.ppm"
    cjpeg -quality 100 -sample 2x1 -progressive -outfile "$name" "$tmp/p.ppm"
fi
echo "$name 5640x3172 progressive 4:2:2"

i=1
while [ "$i" -lt "$count" ]; do
    # 2 to 24 Mpx, 3:2, 4:3 and 16:9, every fifth one portrait.
    mpx=$(awk -v i="$i" -v n="$count" 'BEGIN { printf "%.2f", 2 + 22 * (i - 1) / (n > 2 ? n - 2 : 1) }')
    case $(( i % 3 )) in 0) num=4 den=3 ;; 1) num=3 den=2 ;; *) num=16 den=9 ;; esac
    h=$(awk -v m="$mpx" -v n="$num" -v d="$den" 'BEGIN { printf "%d", sqrt(m * 1e6 * d / n) }')
    w=$(( h * num / den ))
    [ $(( i % 5 )) -eq 4 ] && { t=$w; w=$h; h=$t; }
    # Every other one progressive; 4:2:2 every third, else 4:2:0; quality 85 to 95.
    mode=baseline
    [ $(( i % 2 )) -eq 1 ] && mode=progressive
    sample=2x2 chroma=4:2:0
    [ $(( i % 3 )) -eq 2 ] && { sample=2x1 chroma=4:2:2; }
    quality=$(( 85 + (i * 7) % 11 ))
    picture "$i" "$w" "$h" "$tmp/p.ppm"
    name=$(printf '%s/IMG_%04d.jpg' "$out" $(( i + 1 )))
    if [ "$mode" = progressive ]; then
        cjpeg -quality "$quality" -sample "$sample" -progressive -outfile "$name" "$tmp/p.ppm"
    else
        cjpeg -quality "$quality" -sample "$sample" -outfile "$name" "$tmp/p.ppm"
    fi
    echo "$name ${w}x${h} $mode $chroma q$quality"
    rm -f "$tmp/p.ppm"
    i=$(( i + 1 ))
done
