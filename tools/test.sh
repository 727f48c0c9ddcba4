#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test under Wine.
set -Eeuo pipefail
trap 'printf "test: failed (status %s) at line %s: %s\n" "$?" "$LINENO" "$BASH_COMMAND" >&2' ERR
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build}
export BUILD_DIR=$build

bash "$top/tools/setup.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
# Wine's desktop process starts with the first window and keeps the output of
# the program that made it: ctest would count that test running until the
# desktop ends, minutes later. A hidden window started first, with output
# that goes nowhere, starts the desktop here and keeps it for the run.
ready=$build/desktop-holder.ready
rm -f "$ready"
"$build/wine-run.sh" "$build/bin/DesktopHolder.exe" "Z:${ready//\//\\}" </dev/null >/dev/null 2>&1 &
holder=$!
trap 'kill "$holder" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -f "$ready" ] && break
  sleep 0.1
done
ctest --output-on-failure -j"$(nproc)" "$@"
