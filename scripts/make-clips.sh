#!/usr/bin/env bash
# Makes the short clips of the app itself that the tour's steps, the intro film and the
# calibration's instruction play, from the pictures the end-to-end roads take of the real screens,
# and writes them where they are committed:
#   tools/devcloud/media/guide/step1.mp4 ... step7.mp4   (served by devcloud)
#   tools/devcloud/media/film/introduction.mp4           (served by devcloud)
#   assets/images/device/calibration.mp4                 (copied beside the program)
# The build never runs this. It needs a built tree (scripts/build.sh) and ffmpeg, which only this
# script uses (apt-get install ffmpeg). Look at the pictures in build/clip-shots before committing
# the clips: the walk clicks fixed places of a 1920 x 1080 window.
#
#   bash scripts/make-clips.sh            runs the roads first (a few minutes), then makes the clips
#   bash scripts/make-clips.sh --reuse    makes the clips from the pictures already in build/e2e-shots
set -euo pipefail
cd "$(dirname "$0")/.."

command -v ffmpeg >/dev/null || { echo "make-clips: ffmpeg is missing (apt-get install ffmpeg)" >&2; exit 1; }
SHOTS=build/clip-shots

# --- pictures -----------------------------------------------------------------------------------
# The app and devcloud on a virtual 1920 x 1080 screen, walked with xdotool like a new user: sign
# in, draw, write, hide a layer, MAKE, the connection dialog, the library, the space and the menus.
# The positions are those of a 1920 x 1080 window; a layout change means new positions here.
capture() {
  rm -rf "$SHOTS" && mkdir -p "$SHOTS"
  local home display=:77 port=18777 pids=()
  home=$(mktemp -d)
  trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$home"' RETURN
  Xvfb $display -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
  sleep 2
  DISPLAY=$display xcompmgr >/dev/null 2>&1 & pids+=($!)
  DEVCLOUD_PORT=$port bash scripts/start-devcloud.sh >"$home/devcloud.pid"
  pids+=("$(cat "$home/devcloud.pid")")
  mkdir -p Resources/cutterlink
  [ -f Resources/cutterlink/scenario.json ] || cp native/cutterlink/scenario.json Resources/cutterlink/scenario.json
  HOME=$home DISPLAY=$display XDG_RUNTIME_DIR=$home/run build/bin/penwick >"$home/app.log" 2>&1 & pids+=($!)
  export DISPLAY=$display
  local n=0
  # PAUSE stretches every wait (e.g. PAUSE=3 on a busy machine): a click before the screen has
  # settled lands elsewhere.
  local pause=${PAUSE:-1}
  wait_for() { sleep "$(echo "$1 * $pause" | bc -l)"; }
  snap() { n=$((n + 1)); wait_for "${2:-1.5}"; import -window root "$(printf '%s/%02d-%s.png' "$SHOTS" "$n" "$1")"; }
  at() { xdotool mousemove "$1" "$2" click 1; }
  drag() {
    xdotool mousemove "$1" "$2" mousedown 1
    for i in $(seq 1 12); do xdotool mousemove $(($1 + ($3 - $1) * i / 12)) $(($2 + ($4 - $2) * i / 12)); wait_for 0.06; done
    xdotool mouseup 1
  }
  shape() { at 34 178; wait_for 1.2; at "$1" "$2"; wait_for 1.5; }
  # The sign-in window first, then time for it to lay itself out.
  for _ in $(seq 120); do xdotool search --onlyvisible --name . >/dev/null 2>&1 && break; sleep 0.5; done
  snap sign-in 8
  at 1154 393; xdotool type --delay 30 "demo@penwick.test"
  at 1154 459; xdotool type --delay 30 "Demo1234"
  at 1152 578; wait_for 15
  at 1481 392  # SKIP on the tour's first card
  snap design-page 2
  at 34 178; snap shape-menu 1.2
  at 112 179; snap star; drag 600 480 420 600; snap star-moved
  shape 218 179; drag 600 480 900 640; snap heart
  shape 112 274; drag 600 480 1250 560; snap circle
  at 34 264; snap text 2; drag 495 375 700 880; snap text-moved
  at 1899 215; snap layer-hidden; at 1899 215; snap layer-shown
  at 328 72; snap all-selected
  xdotool mousemove 1779 79; snap make-hover 0.8
  xdotool click 1; snap output-page 5
  at 1490 135; snap connect-dialog 3
  at 1257 315; wait_for 1.5; at 1514 1043; wait_for 2
  at 1643 22; snap library 6
  at 1774 22; snap my-space 5
  at 1517 22; snap canvas 3
  at 1867 24; snap account-menu 2; xdotool key Escape; wait_for 1
  at 98 24; snap machine-menu; xdotool key Escape; wait_for 1
  at 162 24; snap help-menu; xdotool key Escape
  unset DISPLAY
  # The calibration's print-then-cut steps, from the maintenance road's pictures.
  (cd build && QT_QPA_PLATFORM=offscreen ./tests/test_e2e --gtest_filter='MaintenanceRoad.*' >/dev/null)
  for step in print-chart print-cutting print-cut-done print-offsets; do
    cp "$(ls build/e2e-shots/*/[0-9][0-9]-$step.png | head -n 1)" "$SHOTS/calibration-$step.png"
  done
}
[ "${1:-}" = "--reuse" ] || capture

# The picture of step $1.
shot() {
  local found
  found=$(ls "$SHOTS"/*"$1".png 2>/dev/null | head -n 1)
  [ -n "$found" ] || { echo "make-clips: no picture named $1 under $SHOTS" >&2; exit 1; }
  echo "$found"
}

# --- clips --------------------------------------------------------------------------------------
# clip OUT WIDTH HEIGHT SLIDE... where a slide is "STEP X Y W": the part of that step's 1920 x 1080
# picture W wide at X, Y, in the clip's proportions. Each slide shows for 1.6 s while slowly
# closing in by 4 % and fades into the next over 0.4 s.
clip() {
  local out=$1 width=$2 height=$3
  shift 3
  local fps=12 show=1.6 fade=0.4 crf=${CRF:-30} inputs=() filters="" i=0 prev="" offset=0 frames
  frames=$(printf '%.0f' "$(echo "($show + $fade) * $fps" | bc -l)")
  for slide in "$@"; do
    local step x y w h
    read -r step x y w <<<"$slide"
    h=$((w * height / width))
    inputs+=(-i "$(shot "$step")")
    # The part, at twice the clip's size so that the slow zoom stays smooth.
    filters+="[$i:v]crop=${w}:${h}:${x}:${y},scale=$((width * 2)):$((height * 2)):flags=lanczos,"
    filters+="zoompan=z='1+0.04*on/${frames}':x='iw/2-(iw/zoom/2)':y='ih/2-(ih/zoom/2)':d=${frames}:s=${width}x${height}:fps=${fps},"
    filters+="setsar=1,format=yuv420p[s$i];"
    if [ "$i" -eq 0 ]; then
      prev="s0"
    else
      offset=$(echo "$offset + $show" | bc -l)
      filters+="[$prev][s$i]xfade=transition=fade:duration=${fade}:offset=${offset}[x$i];"
      prev="x$i"
    fi
    i=$((i + 1))
  done
  mkdir -p "$(dirname "$out")"
  ffmpeg -hide_banner -loglevel error -y "${inputs[@]}" -filter_complex "${filters%;}" -map "[$prev]" \
    -c:v libx264 -preset veryslow -crf "$crf" -tune stillimage -pix_fmt yuv420p -movflags +faststart -an "$out"
  echo "$out: $(stat -c %s "$out") bytes"
}

GUIDE=tools/devcloud/media/guide
# 1: the tabs CANVAS, LIBRARY and MY SPACE.
clip $GUIDE/step1.mp4 400 226 "canvas 960 0 960" "library 960 0 960" "my-space 960 0 960" "canvas 960 0 960"
# 2: the left tool bar: shapes, text.
clip $GUIDE/step2.mp4 400 226 "design-page 0 0 800" "shape-menu 0 0 800" "star 0 0 800" "star-moved 0 0 800" \
  "heart 0 0 960" "text 0 0 960"
# 3: the canvas: placing and moving the design.
clip $GUIDE/step3.mp4 400 226 "star-moved 150 120 1440" "heart 150 120 1440" "circle 150 120 1440" \
  "text-moved 150 120 1440" "all-selected 150 120 1440"
# 4: the layer panel: every shape a layer, hidden and shown.
clip $GUIDE/step4.mp4 400 226 "circle 1000 40 920" "text 1000 40 920" "layer-hidden 1000 40 920" "layer-shown 1000 40 920"
# 5: MAKE and the output page.
clip $GUIDE/step5.mp4 400 226 "all-selected 1000 0 920" "make-hover 1000 0 920" "output-page 8 2 1904" \
  "connect-dialog 320 180 1280"
# 6: the account view.
clip $GUIDE/step6.mp4 400 226 "canvas 1280 0 640" "account-menu 1280 0 640" "account-menu 1280 0 640"
# 7: the machine and help menus.
clip $GUIDE/step7.mp4 400 226 "canvas 0 0 640" "machine-menu 0 0 640" "help-menu 0 0 640" "connect-dialog 320 180 1280"
# The intro film: the whole road.
CRF=34 clip tools/devcloud/media/film/introduction.mp4 1280 720 "sign-in 0 0 1920" "design-page 0 0 1920" "shape-menu 0 0 1920" \
  "star-moved 0 0 1920" "circle 0 0 1920" "text-moved 0 0 1920" "layer-hidden 0 0 1920" "all-selected 0 0 1920" \
  "output-page 0 0 1920" "connect-dialog 0 0 1920" "library 0 0 1920" "my-space 0 0 1920" "account-menu 0 0 1920" \
  "help-menu 0 0 1920"
# The calibration (its dialog, 900 x 580 in the middle): the chart, the cut, reading the offsets.
clip assets/images/device/calibration.mp4 640 360 "calibration-print-chart 440 247 1040" \
  "calibration-print-cutting 440 247 1040" "calibration-print-cut-done 440 247 1040" \
  "calibration-print-offsets 440 247 1040" "calibration-print-offsets 440 247 1040"
