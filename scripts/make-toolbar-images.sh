#!/bin/sh
# Draws the top tool bar's images under assets/ (run from the repository root; needs ImageMagick).
set -e
# MAKE: a 247 x 40 pill at twice the size, the accent gradient when enabled, grey when not.
convert -size 494x80 xc:none \( -size 494x80 gradient:'#1ECFC2-#14A0C8' -rotate 0 \) \
  \( -size 494x80 xc:none -fill white -draw 'roundrectangle 0,0 493,79 40,40' \) \
  -delete 0 -compose CopyOpacity -composite assets/images/material/to_make.png
convert -size 494x80 xc:none -fill '#C9CDD4' -draw 'roundrectangle 0,0 493,79 40,40' \
  assets/images/material/disabled_to_make2.png
# The row's scroll arrows: a white fade towards the row with a grey chevron, 32 x 60.
convert -size 60x32 gradient:'rgba(255,255,255,1)-rgba(255,255,255,0)' -rotate 90 \
  -stroke '#5C636A' -strokewidth 2.5 -fill none -draw 'polyline 12,22 20,30 12,38' \
  assets/images/canvas/ic_topbar_right.png
convert assets/images/canvas/ic_topbar_right.png -flop assets/images/canvas/ic_topbar_left.png
