#!/bin/bash
# Takes the README's screenshots of the capture setup from the real exe on a
# private display: the region selector with a marked frame over a stand-in
# game window, and the configuration window after a test capture.
# Usage: tools/screenshots.sh [OUTDIR]   (docs/ unless given)
# YZ_DPI=144 takes them in a prefix of its own set to 144 DPI.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(cd "${1:-$here/docs}" && pwd)
export YZ_OUT="$out" YZ_HERE="$here"
"$here/tools/with-display.sh" bash -c '
  set -euo pipefail
  folder=$(mktemp -d)
  trap "rm -rf \"$folder\"" EXIT
  cp "$YZ_HERE/build/win64/src/yanzhou.exe" "$folder/"
  cp -r "$YZ_HERE/data/sample/库" "$folder/"
  font=$(fc-match -f "%{file}" "WenQuanYi Micro Hei")
  # A stand-in for the game, showing a question of the sample bank.
  convert -size 560x150 xc:"#23395d" -font "$font" -fill white -pointsize 26 \
    -annotate +24+62 "第12题：长江发源于哪座山脉？" -fill "#f2c14e" -pointsize 20 \
    -annotate +24+112 "A. 唐古拉山脉    B. 昆仑山脉" "$folder/game.png"
  display -geometry +60+90 "$folder/game.png" & game=$!
  "$YZ_HERE/tools/wine-run.sh" "$folder/yanzhou.exe" & tool=$!
  for _ in $(seq 100); do
    main=$(xdotool search --onlyvisible --name "砚舟知问" 2>/dev/null | head -n 1) && [ -n "$main" ] && break
    sleep 0.1
  done
  sleep 1
  # Tab to 截图配置 and press it; the configuration window opens with the
  # focus on 选取范围, which opens the overlay.
  xdotool windowfocus --sync "$main" key Tab Tab Tab space
  sleep 1.5
  config=$(xdotool search --onlyvisible --name "截图配置" | head -n 1)
  import -window root "$folder/beneath.png"
  xdotool windowfocus --sync "$config" key space
  sleep 1.5
  xdotool mousemove 72 100 mousedown 1 sleep 0.2 mousemove 400 200 sleep 0.2 mousemove 628 250 sleep 0.2 mouseup 1
  sleep 1
  # Xvfb has no compositor, so the overlay shows opaque there; blend it over
  # what lies beneath at its alpha of 70/255, as Windows shows it.
  import -window root "$folder/overlay.png"
  composite -blend 27.45 "$folder/overlay.png" "$folder/beneath.png" -resize 50% "$YZ_OUT/region-selector.png"
  xdotool mousemove 300 170 click --repeat 2 --delay 80 1
  sleep 1.5
  # Tab from 选取范围 to 测试截图 and press it.
  xdotool windowfocus --sync "$config" key Tab space
  sleep 1.5
  eval "$(xdotool getwindowgeometry --shell "$config")"
  import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 40))+$((X - 20))+$((Y - 20))" +repage "$YZ_OUT/capture-config.png"
  kill $tool $game 2>/dev/null || true
  echo "screenshots in $YZ_OUT"
'
