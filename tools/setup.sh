#!/usr/bin/env bash
# Prepares this machine for building and testing: the packages a fresh
# Debian 12 lacks, 7z.dll built from Debian's 7zip sources, and the build's
# own Wine prefix. Each step is skipped when its result is already there.
#
#   SETUP_CACHE   where the built 7z.dll is kept (/var/cache/zylinstall-setup)
#   SETUP_APT_ETC the apt folder whose sources name the Debian mirror (/etc/apt)
#   --apt-source  prints the mirror the 7zip sources would come from, and stops
set -Eeuo pipefail

log() { printf 'setup: %s\n' "$*" >&2; }
fail() { log "$*"; exit 1; }
# Whatever else stops the script says which command it was.
trap 'log "failed (status $?) at line $LINENO: $BASH_COMMAND"' ERR

apt_etc=${SETUP_APT_ETC:-/etc/apt}

# The first source of Debian's own archive for bookworm ("main" of suite
# "bookworm" or "stable"), in the order apt reads them: sources.list, then
# sources.list.d/*.list (one line per source) and *.sources (deb822
# stanzas). Prints its URI; fails when there is none.
apt_source_uri() {
  local f uri
  local one_line='
    { sub(/#.*/, "") }
    $1 != "deb" && $1 != "deb-src" { next }
    {
      i = 2
      if ($2 ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
      if ($i ~ /^cdrom:/ || ($(i + 1) != "bookworm" && $(i + 1) != "stable")) next
      for (k = i + 2; k <= NF; k++) if ($k == "main") { print $i; exit }
    }'
  local deb822='
    function words(text, w) {
      gsub(/^[ \t]+|[ \t]+$/, "", text)
      return text == "" ? 0 : split(text, w, /[ \t]+/)
    }
    function has(field, word,   n, w, k) {
      n = words(value[field], w)
      for (k = 1; k <= n; k++) if (w[k] == word) return 1
      return 0
    }
    function stanza_end(   u) {
      if (!found && (has("types", "deb") || has("types", "deb-src")) &&
          (has("suites", "bookworm") || has("suites", "stable")) && has("components", "main") &&
          tolower(value["enabled"]) !~ /^[ \t]*(no|false|off|0)[ \t]*$/) {
        if (words(value["uris"], u) > 0 && u[1] !~ /^cdrom:/) { print u[1]; found = 1 }
      }
      split("", value); field = ""
    }
    /^#/ { next }
    /^[ \t]*$/ { stanza_end(); next }
    /^[ \t]/ { if (field != "") value[field] = value[field] " " $0; next }
    {
      n = index($0, ":")
      if (n == 0) next
      field = tolower(substr($0, 1, n - 1))
      value[field] = substr($0, n + 1)
    }
    END { stanza_end() }'
  for f in "$apt_etc/sources.list" "$apt_etc"/sources.list.d/*; do
    [ -f "$f" ] || continue
    case $f in
      *.sources) uri=$(awk "$deb822" "$f") || uri= ;;
      */sources.list | *.list) uri=$(awk "$one_line" "$f") || uri= ;;
      *) continue ;;
    esac
    if [ -n "$uri" ]; then
      printf '%s\n' "$uri"
      return 0
    fi
  done
  log "no apt source of Debian bookworm \"main\" in $apt_etc/sources.list," \
      "$apt_etc/sources.list.d/*.list or $apt_etc/sources.list.d/*.sources:" \
      "cannot fetch the 7zip sources to build 7z.dll"
  return 1
}

if [ "${1:-}" = --apt-source ]; then
  apt_source_uri || exit 1
  exit 0
fi

# Wine makes file names outside ASCII only under a UTF-8 locale.
[ -n "${LC_ALL:-}${LC_CTYPE:-}${LANG:-}" ] || export LANG=C.UTF-8

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build}
cache=${SETUP_CACHE:-/var/cache/zylinstall-setup}
mkdir -p "$build" "$cache"

packages=(cmake make ninja-build wine wine64 wine32:i386
          g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
          mingw-w64-i686-dev libboost-dev libz-mingw-w64-dev googletest
          xvfb imagemagick 7zip zip unzip xz-utils dpkg-dev fonts-wqy-microhei)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) || status=
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  foreign=$(dpkg --print-foreign-architectures)
  if ! grep -qx i386 <<<"$foreign"; then
    dpkg --add-architecture i386 || fail "cannot add the i386 architecture (needed by wine32)"
  fi
  apt-get update -qq || fail "apt-get update failed"
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
    fail "apt-get install failed for: ${missing[*]}"
fi

# 7z.dll, built once from Debian's 7zip source package with our own apt
# folder so that the system's sources are left as they are.
dll=$cache/7z.dll
if [ ! -s "$dll" ]; then
  log "building 7z.dll"
  uris=$(apt_source_uri) || fail "put a 7z.dll built elsewhere into $cache, or add a Debian source"
  d=$cache/apt
  mkdir -p "$d/parts" "$d/lists/partial" "$d/cache/archives/partial" "$d/src"
  cat > "$d/parts/src.sources" <<SRC
Types: deb-src
URIs: $uris
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  O=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$d/parts"
     -o "Dir::State::Lists=$d/lists" -o "Dir::Cache=$d/cache")
  apt-get "${O[@]}" update -qq || fail "apt-get update of the source index from $uris failed"
  (cd "$d/src" && apt-get "${O[@]}" source --download-only 7zip >/dev/null) ||
    fail "downloading the 7zip source package from $uris failed"
  tarballs=("$d"/src/7zip_*.orig.tar.*)
  [ -f "${tarballs[0]}" ] || fail "no 7zip_*.orig.tar.* in $d/src after the download"
  rm -rf "$d/tree" && mkdir -p "$d/tree"
  tar -xf "${tarballs[0]}" -C "$d/tree" || fail "cannot unpack ${tarballs[0]}"
  b=$(find "$d/tree" -type d -path '*CPP/7zip/Bundles/Format7zF' | head -n 1)
  [ -n "$b" ] || fail "no CPP/7zip/Bundles/Format7zF in ${tarballs[0]}"
  (cd "$b" && make -f makefile.gcc IS_MINGW=1 MSYSTEM=1 DISABLE_RAR=1 \
      CC=i686-w64-mingw32-gcc CXX=i686-w64-mingw32-g++ RC=i686-w64-mingw32-windres \
      CFLAGS_WARN_WALL= -j"$(nproc)" >"$d/build.log" 2>&1) ||
    { tail -n 30 "$d/build.log" >&2; fail "building 7z.dll failed (log: $d/build.log)"; }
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
  [ -f "$WINEPREFIX/system.reg" ] || fail "wineboot did not create the Wine prefix $WINEPREFIX"
  touch "$WINEPREFIX/.zyl-ready"
fi
# 64-bit Windows keeps "ProgramW6432Dir" in both registry views; Wine 8 has
# it in neither.
if [ ! -f "$WINEPREFIX/.zyl-values" ]; then
  for view in 64 32; do
    wine reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion' /v ProgramW6432Dir \
         /t REG_SZ /d 'C:\Program Files' /f /reg:$view >/dev/null 2>&1 ||
      fail "cannot add ProgramW6432Dir to the $view-bit registry view of $WINEPREFIX"
  done
  touch "$WINEPREFIX/.zyl-values"
fi
# No window manager runs on the virtual display: Wine must not wait for one
# to map or withdraw each window (about a second per window otherwise).
if [ ! -f "$WINEPREFIX/.zyl-unmanaged" ]; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 ||
    fail "cannot make the windows of $WINEPREFIX unmanaged"
  touch "$WINEPREFIX/.zyl-unmanaged"
fi
