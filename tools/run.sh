#!/usr/bin/env bash
# The main job: sets up what is missing, builds the programs and the sample
# product (sample/, made into build/sample-product/), installs it with
# "Install.exe /silent" under Wine, shows what was installed (the install
# folder, the Uninstall entry, the shortcut, the environment entry, the
# log), then removes it again with the uninstaller the installation
# deployed, run quietly as Windows' list of programs would run it.
#
#   bash tools/run.sh            the silent installation and removal
#   bash tools/run.sh --wizard   the installer's pages on the caller's X
#                                display ($DISPLAY) instead; nothing is removed
set -Eeuo pipefail
trap 'printf "run: failed (status %s) at line %s: %s\n" "$?" "$LINENO" "$BASH_COMMAND" >&2' ERR
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build}
export BUILD_DIR=$build

mode=silent
case "${1:-}" in
  "") ;;
  --wizard) mode=wizard ;;
  *) echo "usage: bash tools/run.sh [--wizard]" >&2; exit 2 ;;
esac
if [ "$mode" = wizard ] && [ -z "${DISPLAY:-}" ]; then
  echo "run: --wizard shows the installer on an X display; none is set (DISPLAY)" >&2
  exit 2
fi

bash "$top/tools/setup.sh"
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" >/dev/null
else
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target sample_product >/dev/null

product=$build/sample-product
wine=$build/wine-run.sh
say() { printf '\n== %s\n' "$*"; }
# Registry texts, one value: the data after the type column.
reg_value() {
  "$wine" reg query "$1" /v "$2" /reg:32 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '$1 == name { sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]+/, ""); print; exit }'
}
unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }

key=$(tr -d '\r' < "$product/Install.ini" | sed -n 's/^ProjectGUID=//p')
entry="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$key"
environment="HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment"

if [ "$mode" = wizard ]; then
  say "the installer's wizard on $DISPLAY ($product/Install.exe)"
  status=0
  ZYL_SHOW_ON=$DISPLAY "$wine" "$product/Install.exe" || status=$?
  echo "Install.exe ended with exit code $status"
  exit "$status"
fi

say "Install.exe /silent ($product)"
status=0
"$wine" "$product/Install.exe" /silent || status=$?
echo "exit code $status"
temp=$(unix_path "$("$wine" cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')")
log=$(ls -t "$temp"/Install*.log 2>/dev/null | head -n 1 || true)
if [ "$status" -ne 0 ]; then
  echo "run: the installation failed with exit code $status" >&2
  [ -n "$log" ] && tail -n 20 "$log" >&2
  exit 1
fi

say "the Uninstall entry (32-bit view): $entry"
"$wine" reg query "$entry" /reg:32 | tr -d '\r' | sed '/^$/d'

folder=$(reg_value "$entry" InstallPath)
say "the install folder: $folder"
(cd "$(unix_path "$folder")" && find . -type f | sort | sed 's|^\./||')

link=$(reg_value "$entry" LinkFile)
say "the start-menu folder: ${link%\\*}"
ls "$(unix_path "${link%\\*}")"

say "the environment entry"
"$wine" reg query "$environment" /v ZYLOTEC_NOTES_HOME | tr -d '\r' | sed -n 's/^ *//p'

say "the log of this run: $log"
# The day's log; each run begins with its date in brackets.
awk '/^\[/ { n = NR } { line[NR] = $0 } END { for (i = n; i <= NR; i++) print line[i] }' "$log" | tr -d '\r'


say "Windows' list of programs (Wine's uninstaller --list)"
"$wine" uninstaller --list | tr -d '\r' | grep -F "$key"

uninstaller=$(reg_value "$entry" UninstallString | tr -d '"')
say "the deployed uninstaller, quietly: $uninstaller /quiet"
if [ ! -f "$product/Uninstall.dat" ]; then
  echo "skipped: the build made no uninstaller (Uninstall.dat)"
  exit 0
fi
status=0
"$wine" "$uninstaller" /quiet || status=$?
echo "exit code $status"
if [ "$status" -ne 0 ] || "$wine" reg query "$entry" /reg:32 >/dev/null 2>&1 || [ -d "$(unix_path "$folder")" ]; then
  echo "run: the removal failed (exit code $status)" >&2
  exit 1
fi
echo "removed: no Uninstall entry, no install folder"
