#!/usr/bin/env bash
# Takes screenshots of both programs' pages, in English and in Chinese, from
# the build's virtual display: the interactive tests of the installer's
# wizard and of the uninstaller run with ZYL_SCREENSHOT_DIR and stop at each
# page until it is shot. Run after a build:
#   bash tools/page-screenshots.sh [output folder]   (default: docs/screenshots)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build}
out=${1:-$top/docs/screenshots}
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
# The test program and the test that walks its pages.
tours=("install_InstallProgramTest.exe:*WizardInstallsWhatTheUserChose*"
       "install_InstallProgramTest.exe:*KeyboardAloneInstalls*"
       "uninstall_UninstallerWindowsTest.exe:*RemovingSomeComponents*")
for language in "${languages[@]}"; do
  code=${language%%:*}
  for tour in "${tours[@]}"; do
    rm -f "$work"/*.ready "$work"/*.png
    LOCPATH=$work/locale LANG=${language#*:} LC_ALL=${language#*:} ZYL_SCREENSHOT_DIR=$win ZYL_RECORDARGS_SLEEP_MS=4000 \
      "$run" "$build/bin/${tour%%:*}" --gtest_filter="${tour#*:}" >"$work/test.log" 2>&1 &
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
done
