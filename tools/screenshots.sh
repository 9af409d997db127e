#!/bin/bash
# Takes the README's screenshots of the capture setup from the real exe on a
# private display: the region selector with a marked frame over a stand-in
# game window (drawn, resized and moved, as a player adjusts it), the
# configuration window after the double-click and 保存配置, and the note the
# selector shows for a frame too small.
# Usage: tools/screenshots.sh [OUTDIR]   (docs/ unless given)
# YZ_DPI=144 takes them in a prefix of its own set to 144 DPI, the names
# ending in -144dpi.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(cd "${1:-$here/docs}" && pwd)
export YZ_OUT="$out" YZ_HERE="$here" YZ_SUFFIX="${YZ_DPI:+-${YZ_DPI}dpi}"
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
  # Xvfb has no compositor, so the overlay shows opaque there; blend it over
  # what lies beneath at its alpha of 70/255, as Windows shows it.
  overlay() {
    import -window root "$folder/overlay.png"
    composite -blend 27.45 "$folder/overlay.png" "$folder/beneath.png" -resize 50% "$YZ_OUT/$1$YZ_SUFFIX.png"
  }
  # Tab to 截图配置 and press it; the configuration window opens with the
  # focus on 选取范围, which opens the overlay.
  xdotool windowfocus --sync "$main" key Tab Tab Tab space
  sleep 1.5
  config=$(xdotool search --onlyvisible --name "截图配置" | head -n 1)
  import -window root "$folder/beneath.png"
  xdotool windowfocus --sync "$config" key space
  sleep 1.5
  # Drawn a little small and off, then grown from the bottom-right handle and
  # moved onto the question: what shows is the frame alone, with its handles.
  xdotool mousemove 62 95 mousedown 1 sleep 0.2 mousemove 300 150 sleep 0.2 mousemove 550 215 sleep 0.2 mouseup 1
  sleep 0.5
  xdotool mousemove 554 219 mousedown 1 sleep 0.2 mousemove 590 230 sleep 0.2 mousemove 622 249 sleep 0.2 mouseup 1
  sleep 0.5
  xdotool mousemove 300 170 mousedown 1 sleep 0.2 mousemove 305 172 sleep 0.2 mousemove 310 175 sleep 0.2 mouseup 1
  sleep 1
  overlay region-selector
  # The double-click takes the frame; the preview shows it at once. Tab from
  # 选取范围 over 测试截图 to 保存配置 and press it.
  xdotool mousemove 300 170 click --repeat 2 --delay 80 1
  sleep 1.5
  xdotool windowfocus --sync "$config" key Tab Tab space
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$config")"
  import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 40))+$((X - 20))+$((Y - 20))" +repage "$YZ_OUT/capture-config$YZ_SUFFIX.png"
  # A frame under 15 x 15 pixels: the double-click leaves it, and the note says why.
  import -window root "$folder/beneath.png"
  xdotool windowfocus --sync "$config" key shift+Tab shift+Tab space
  sleep 1.5
  xdotool mousemove 200 300 mousedown 1 sleep 0.2 mousemove 205 305 sleep 0.2 mousemove 210 310 sleep 0.2 mouseup 1
  sleep 0.5
  xdotool mousemove 205 305 click --repeat 2 --delay 80 1
  sleep 1
  overlay region-selector-too-small
  xdotool key Escape
  kill $tool $game 2>/dev/null || true
  echo "screenshots in $YZ_OUT"
'
