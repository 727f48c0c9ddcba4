#!/usr/bin/env bash
# Configures the build folder for this checkout:
#   bash tools/configure.sh <checkout> <build folder>
# A folder that was configured for another checkout (a copy of a built
# tree, or one moved) is configured afresh, since CMake refuses to reuse it.
set -Eeuo pipefail
top=$1
build=$2
cache=$build/CMakeCache.txt
if [ -f "$cache" ]; then
  home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  if [ "$home" != "$top" ]; then
    echo "configure: $build was made for $home; configuring it again for $top"
    rm -rf "$cache" "$build/CMakeFiles"
  fi
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" >/dev/null
