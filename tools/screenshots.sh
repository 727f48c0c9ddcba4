#!/usr/bin/env bash
# Takes screenshots of the skinned windows, in English and in Chinese, from
# the build's virtual display: a question box, an error box, a page built
# from the welcome page's layout, and, with --layouts, every other layout of
# the skin with a little sample content. Run after a build:
#   bash tools/screenshots.sh [--layouts] [output folder]   (default: build/screenshots)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build}
shots=(box-confirm box-critical page)
if [ "${1:-}" = --layouts ]; then
  shift
  for layout in "$top"/skin/layouts/*.xml; do
    name=$(basename "$layout")
    [ "$name" = ZylInstallMessageBox.xml ] || shots+=("$name")
  done
fi
out=${1:-$build/screenshots}
mkdir -p "$out"
run="$build/wine-run.sh"
display=$(sed -n 's/^display=//p' "$run")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for language in EN CHS; do
  for what in "${shots[@]}"; do
    rm -f "$work/ready" "$work/done"
    win=$(printf 'Z:%s' "$work" | tr / '\\')
    "$run" "$build/bin/SkinShowcase.exe" "$language" "$what" "$win\\ready" "$win\\done" &
    pid=$!
    for _ in $(seq 300); do [ -s "$work/ready" ] && break; sleep 0.1; done
    if [ ! -s "$work/ready" ]; then
      echo "screenshots: $what ($language) did not show" >&2
      touch "$work/done"; wait "$pid" || true
      exit 1
    fi
    geometry=$(tr -d '\r\n' < "$work/ready")
    DISPLAY=":$display" import -window root -crop "$geometry" +repage "$out/${what%.xml}-$language.png"
    touch "$work/done"
    wait "$pid"
    echo "$out/${what%.xml}-$language.png"
  done
done
