#!/usr/bin/env bash
# The main job: sets up what is missing, builds the programs and the sample
# product (sample/, made into build/sample-product/), installs it with
# "Install.exe /silent" under Wine, says in a few lines what was installed
# where and which Uninstall entry was written, then removes it again with
# the uninstaller the installation deployed, run quietly as Windows' list of
# programs would run it, and says what the removal left. The day's logs of
# both programs hold the details.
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
bash "$top/tools/configure.sh" "$top" "$build"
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
temp=$(unix_path "$("$wine" cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')")
log=$(ls -t "$temp"/Install*.log 2>/dev/null | head -n 1 || true)
if [ "$status" -ne 0 ]; then
  echo "run: the installation failed with exit code $status; the installer's log: ${log:-none}" >&2
  exit 1
fi
folder=$(reg_value "$entry" InstallPath)
files=$(cd "$(unix_path "$folder")" && find . -type f | sort | sed 's|^\./|  |')
link=$(reg_value "$entry" LinkFile)
echo "Installed $(printf '%s\n' "$files" | wc -l) files into $folder:"
printf '%s\n' "$files"
echo "Wrote the Uninstall entry $entry"
listed="not listed"
"$wine" uninstaller --list 2>/dev/null | tr -d '\r' | grep -qF "$key" && listed="listed"
echo "  ($(reg_value "$entry" DisplayName) $(reg_value "$entry" DisplayVersion), $listed by Windows' list of programs)"
echo "Made the start-menu folder ${link%\\*} with: $(ls "$(unix_path "${link%\\*}")" | paste -sd, | sed 's/,/, /g')"
echo "Set the machine environment value ZYLOTEC_NOTES_HOME=$("$wine" reg query "$environment" /v ZYLOTEC_NOTES_HOME | tr -d '\r' | awk '$1 == "ZYLOTEC_NOTES_HOME" { sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]+/, ""); print }')"

uninstaller=$(reg_value "$entry" UninstallString | tr -d '"')
say "the deployed uninstaller, quietly: $uninstaller /quiet"
if [ ! -f "$product/Uninstall.dat" ]; then
  echo "skipped: the build made no uninstaller (Uninstall.dat)"
  exit 0
fi
status=0
"$wine" "$uninstaller" /quiet || status=$?
left=()
"$wine" reg query "$entry" /reg:32 >/dev/null 2>&1 && left+=("the Uninstall entry")
[ -d "$(unix_path "$folder")" ] && left+=("the install folder")
[ -d "$(unix_path "${link%\\*}")" ] && left+=("the start-menu folder")
"$wine" reg query "$environment" /v ZYLOTEC_NOTES_HOME >/dev/null 2>&1 && left+=("the environment value")
if [ "$status" -ne 0 ] || [ "${#left[@]}" -ne 0 ]; then
  echo "run: the removal ended with exit code $status and left: ${left[*]:-nothing}" >&2
  exit 1
fi
echo "Removed everything: no Uninstall entry, no install folder, no start-menu folder, no environment value."
echo
echo "The details are in the day's logs: $log and $(ls -t "$temp"/Uninstall*.log 2>/dev/null | head -n 1 || echo "the uninstaller's log")"
