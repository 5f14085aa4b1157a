#!/bin/sh
# Makes a folder of photo-like JPEGs for the generation and thumbnail benchmarks:
# 1 to 24 Mpx, landscape and portrait, every other one progressive.
#
#   bench/make-photos.sh FOLDER [COUNT]
#
# Each photo is a mosaic of real photographs at about their own resolution, so
# every size keeps the fine detail of a camera picture rather than an enlarged
# one. The photographs are taken from the desktop wallpaper packages when they
# are installed (plasma-workspace-wallpapers, mate-backgrounds); without them
# the tiles are ImageMagick plasma with a little noise.
set -eu
out=${1:?usage: make-photos.sh FOLDER [COUNT]}
count=${2:-32}
mkdir -p "$out"

sources=$( (find /usr/share/wallpapers -path '*/contents/images/2560x1600.jpg' \
    \( -path '*/Autumn/*' -o -path '*/ColorfulCups/*' -o -path '*/summer_1am/*' -o -path '*/BytheWater/*' \
    -o -path '*/ColdRipple/*' -o -path '*/DarkestHour/*' -o -path '*/EveningGlow/*' -o -path '*/FallenLeaf/*' \
    -o -path '*/Kite/*' -o -path '*/OneStandsOut/*' -o -path '*/Path/*' \);
    find /usr/share/backgrounds/mate/nature -name '*.jpg') 2>/dev/null | sort || true)
nsources=$(printf '%s\n' "$sources" | grep -c . || true)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# width height of photo i: 1 to 24 Mpx, 3:2 and 4:3, every fifth one portrait.
size_of() {
    mpx=$(( 1 + ($1 * 23) / (count - 1 > 0 ? count - 1 : 1) ))
    if [ $(( $1 % 3 )) -eq 0 ]; then num=4 den=3; else num=3 den=2; fi
    h=$(awk -v m="$mpx" -v n="$num" -v d="$den" 'BEGIN { printf "%d", sqrt(m * 1e6 * d / n) }')
    w=$(( h * num / den ))
    if [ $(( $1 % 5 )) -eq 4 ]; then echo "$h $w"; else echo "$w $h"; fi
}

tile() { # tile i w h file
    if [ "$nsources" -gt 0 ]; then
        src=$(printf '%s\n' "$sources" | sed -n "$(( $1 % nsources + 1 ))p")
        convert -quiet "$src" -resize "$2x$3^" -gravity center -extent "$2x$3" "$4"
    else
        convert -size "$2x$3" plasma: -attenuate 0.3 +noise Gaussian "$4"
    fi
}

i=0
while [ "$i" -lt "$count" ]; do
    set -- $(size_of "$i")
    w=$1 h=$2
    # As many tiles a side as keep each near its photograph's own size.
    across=$(( (w + 2559) / 2560 )) down=$(( (h + 1599) / 1600 ))
    tw=$(( (w + across - 1) / across )) th=$(( (h + down - 1) / down ))
    rows=""
    r=0
    while [ "$r" -lt "$down" ]; do
        cols=""
        c=0
        while [ "$c" -lt "$across" ]; do
            tile $(( i * 7 + r * across + c )) "$tw" "$th" "$tmp/t$r-$c.ppm"
            cols="$cols $tmp/t$r-$c.ppm"
            c=$(( c + 1 ))
        done
        convert $cols +append "$tmp/row$r.ppm"
        rows="$rows $tmp/row$r.ppm"
        r=$(( r + 1 ))
    done
    name=$(printf '%s/photo%02d.jpg' "$out" $(( i + 1 )))
    interlace=None
    [ $(( i % 2 )) -eq 1 ] && interlace=JPEG
    convert $rows -append -crop "${w}x${h}+0+0" +repage -quality 92 -interlace "$interlace" "$name"
    echo "$name ${w}x${h} $interlace"
    rm -f "$tmp"/*.ppm
    i=$(( i + 1 ))
done
