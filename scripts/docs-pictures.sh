#!/usr/bin/env bash
# Draws the README's pictures of the source, the load and the pots' laws into
# docs/ with tonestack-cli (the window code of the program, offscreen), each
# plot captioned and joined to the next by ImageMagick. Needs a build
# (./run.sh, or BUILD_DIR); installs ImageMagick and the DejaVu fonts if missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
ensure_packages imagemagick fonts-dejavu-core
cli="$BUILD_DIR/cli/tonestack-cli"
[ -x "$cli" ] || { echo "no $cli: build first (./run.sh)" >&2; exit 1; }
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# plot NAME CAPTION OPTIONS...: the magnitude plot of the options, a caption above it.
plot() {
  local name=$1 caption=$2
  shift 2
  "$cli" plot --out "$work/$name" --theme blanc --width 560 --height 300 "$@" >/dev/null
  # '%' is ImageMagick's escape in a text: doubled.
  convert "$work/$name/magnitude.png" -background white -gravity north -splice 0x26 \
    -font "$font" -pointsize 15 -annotate +0+5 "${caption//%/%%}" "$work/$name.png"
}

# The default circuit driven by a 38 kΩ stage into a 1 MΩ + 220 pF load,
# over the bare network as the reference (dashed), both fitted into view:
# the treble the stage and the load take off.
"$cli" circuit > "$work/ideal.tonestack"
plot loaded "R source 38k, R charge 1M, C charge 220p (tirets : source idéale, sans charge)" \
  --width 800 --source-r 38k --load-r 1M --load-c 220p --reference "$work/ideal.tonestack" --fit
cp "$work/loaded.png" docs/source-load.png

# The bass pot at 3 on a linear and on a 20 % track, each over the default
# 10 % track (dashed): what a setting gives depends on the law.
"$cli" circuit --bass 3 > "$work/log10.tonestack"
plot lin "GRAVES à 3, loi linéaire" --bass 3 --bass-taper lin --reference "$work/log10.tonestack" --fit
plot log20 "GRAVES à 3, loi log 20 %" --bass 3 --bass-taper log20 --reference "$work/log10.tonestack" --fit
convert "$work/lin.png" "$work/log20.png" +append docs/tapers.png

echo "docs/source-load.png docs/tapers.png"
