#!/usr/bin/env bash
# Takes screenshots of both programs' pages, in English and in Chinese, from
# the build's virtual display: the test that walks the sample product
# through every page of the installer and of its uninstaller runs with
# ZYL_SCREENSHOT_DIR and stops at each page until it is shot. Builds what it
# needs first (the programs, the sample product and the test):
#   bash tools/page-screenshots.sh [output folder]   (default: docs/screenshots)
set -Eeuo pipefail
trap 'printf "screenshots: failed (status %s) at line %s: %s\n" "$?" "$LINENO" "$BASH_COMMAND" >&2' ERR
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build}
export BUILD_DIR=$build
out=${1:-$top/docs/screenshots}
test=install_SampleProductPagesTest

bash "$top/tools/setup.sh"
bash "$top/tools/configure.sh" "$top" "$build"
cmake --build "$build" -j"$(nproc)" --target "$test" sample_product >/dev/null

mkdir -p "$out"
run="$build/wine-run.sh"
display=$(sed -n 's/^display=//p' "$run")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/locale"
win=$(printf 'Z:%s' "$work" | tr / '\\')

# Both programs take the language of the system, which Wine takes from the
# locale of its environment: a Chinese one is made for the run (file names
# outside ASCII need a UTF-8 locale).
languages=(EN:C.UTF-8)
if localedef -i zh_CN -f UTF-8 "$work/locale/zh_CN.UTF-8" >/dev/null 2>&1 || [ -d "$work/locale/zh_CN.UTF-8" ]; then
  languages+=(CHS:zh_CN.UTF-8)
else
  echo "screenshots: no zh_CN locale source (Debian's locales package); English only" >&2
fi
for language in "${languages[@]}"; do
  code=${language%%:*}
  rm -f "$work"/*.ready "$work"/*.png
  LOCPATH=$work/locale LANG=${language#*:} LC_ALL=${language#*:} ZYL_SCREENSHOT_DIR=$win \
    "$run" "$build/bin/$test.exe" >"$work/test.log" 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    for ready in "$work"/*.ready; do
      [ -s "$ready" ] || continue
      name=$(basename "$ready" .ready)
      geometry=$(tr -d '\r\n' < "$ready")
      DISPLAY=":$display" import -window root -crop "$geometry" +repage "$out/$name-$code.png"
      cp "$out/$name-$code.png" "$work/$name.png"
      rm -f "$ready"
      echo "$out/$name-$code.png"
    done
    sleep 0.2
  done
  wait "$pid" || { cat "$work/test.log" >&2; exit 1; }
done
