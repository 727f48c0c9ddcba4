#!/usr/bin/env bash
# Prepares this machine for building and testing: the packages a fresh
# Debian 12 lacks, 7z.dll built from Debian's 7zip sources, and the build's
# own Wine prefix. Each step is skipped when its result is already there.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build}
cache=${SETUP_CACHE:-/var/cache/zylinstall-setup}
mkdir -p "$build" "$cache"

log() { printf 'setup: %s\n' "$*" >&2; }

packages=(cmake make ninja-build wine wine64 wine32:i386
          g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
          mingw-w64-i686-dev libboost-dev libz-mingw-w64-dev googletest
          xvfb imagemagick 7zip zip unzip xz-utils dpkg-dev fonts-wqy-microhei)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# 7z.dll, built once from Debian's 7zip source package with our own apt
# folder so that the system's sources are left as they are.
dll=$cache/7z.dll
if [ ! -s "$dll" ]; then
  log "building 7z.dll"
  d=$cache/apt
  mkdir -p "$d/parts" "$d/lists/partial" "$d/cache/archives/partial" "$d/src"
  uris=$(grep -h '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1 | sed 's/^URIs:[[:space:]]*//')
  if [ -z "$uris" ]; then
    uris=$(grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | grep -v security | head -n 1 | awk '{print $2}')
  fi
  [ -n "$uris" ] || { log "no apt source found to fetch 7zip sources from"; exit 1; }
  cat > "$d/parts/src.sources" <<SRC
Types: deb-src
URIs: $uris
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  O=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$d/parts"
     -o "Dir::State::Lists=$d/lists" -o "Dir::Cache=$d/cache")
  apt-get "${O[@]}" update -qq
  (cd "$d/src" && apt-get "${O[@]}" source --download-only 7zip >/dev/null)
  rm -rf "$d/tree" && mkdir -p "$d/tree"
  tar -xf "$(ls "$d"/src/7zip_*.orig.tar.* | head -n 1)" -C "$d/tree"
  b=$(find "$d/tree" -type d -path '*CPP/7zip/Bundles/Format7zF' | head -n 1)
  (cd "$b" && make -f makefile.gcc IS_MINGW=1 MSYSTEM=1 DISABLE_RAR=1 \
      CC=i686-w64-mingw32-gcc CXX=i686-w64-mingw32-g++ RC=i686-w64-mingw32-windres \
      CFLAGS_WARN_WALL= -j"$(nproc)" >"$d/build.log" 2>&1) || { tail -n 30 "$d/build.log"; exit 1; }
  cp "$b/_o/7z.dll" "$dll.tmp" && mv "$dll.tmp" "$dll"
fi
mkdir -p "$build/bin"
cmp -s "$dll" "$build/bin/7z.dll" 2>/dev/null || cp "$dll" "$build/bin/7z.dll"

# The build's own Wine prefix, with the value Wine lacks for 64-bit paths.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
if [ ! -f "$WINEPREFIX/.zyl-ready" ]; then
  log "creating the Wine prefix"
  rm -rf "$WINEPREFIX"
  WINEARCH=win64 wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  touch "$WINEPREFIX/.zyl-ready"
fi
# 64-bit Windows keeps "ProgramW6432Dir" in both registry views; Wine 8 has
# it in neither.
if [ ! -f "$WINEPREFIX/.zyl-values" ]; then
  for view in 64 32; do
    wine reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion' /v ProgramW6432Dir \
         /t REG_SZ /d 'C:\Program Files' /f /reg:$view >/dev/null 2>&1
  done
  touch "$WINEPREFIX/.zyl-values"
fi
# No window manager runs on the virtual display: Wine must not wait for one
# to map or withdraw each window (about a second per window otherwise).
if [ ! -f "$WINEPREFIX/.zyl-unmanaged" ]; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  touch "$WINEPREFIX/.zyl-unmanaged"
fi
