#!/usr/bin/env bash
# Installs and removes one payload, in turn and several rounds, with our
# programs (a zip and a 7z package), with NSIS installers of the same files
# (zlib, and solid LZMA, each with its uninstaller) and with an MSI package
# of them (Wine's msiexec installs and removes it), all silently under
# the build's Wine prefix; times our archive readers and the native Linux
# tools on the same archives (unzip, 7zz x, and cp -r of the files) as the
# floor; and reports the median and spread of every figure. Payloads: the
# text-like base, a mixed one of the same size (half of the files
# incompressible, sizes from a few bytes to several MB), a product of one
# 3-byte file (the fixed cost of a run), and the base at 10x the files and at
# 10x the bytes, which shows how the cost grows.
#
#   bash bench/run.sh [--rounds N] [--variants base,mixed,one,files,bytes] [--work DIR]
#
# Payloads, packages and installers are made once into the work folder
# (default build/bench; about 3 GB with all variants, and 1 GB more while a
# round of the largest runs) and reused while their parameters stay the
# same; the first run takes long (7zz and makensis pack the 1 GB variant for
# many minutes). Needs a build of the tests (bash tools/test.sh); installs
# Debian's nsis and wixl when they are missing. The results are printed and kept in
# results.txt of the work folder.
set -Eeuo pipefail
trap 'printf "bench: failed (status %s) at line %s: %s\n" "$?" "$LINENO" "$BASH_COMMAND" >&2' ERR

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build}
work=$build/bench
rounds=5
variants=base,mixed,one,files,bytes
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --variants) variants=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    *) echo "usage: bash bench/run.sh [--rounds N] [--variants base,mixed,one,files,bytes] [--work DIR]" >&2; exit 2 ;;
  esac
done
log() { printf 'bench: %s\n' "$*" >&2; }
fail() { log "$*"; exit 1; }

[ -x "$build/wine-run.sh" ] && [ -f "$build/bin/ArchiveBench.exe" ] ||
  fail "no build in $build: run bash tools/test.sh first"
for tool in zip unzip 7zz perl; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run bash tools/setup.sh"
done
for package in nsis:makensis wixl:wixl; do
  command -v "${package#*:}" >/dev/null && continue
  log "installing ${package%%:*}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${package%%:*}" >/dev/null ||
    fail "apt-get install ${package%%:*} failed"
done
mkdir -p "$work"
work=$(cd "$work" && pwd)

# Wine as wine-run.sh sets it up, started once here so that no timed run
# pays for the server or the prefix's services.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
[ -n "${LC_ALL:-}${LC_CTYPE:-}${LANG:-}" ] || export LANG=C.UTF-8
"$build/wine-run.sh" cmd /c exit >/dev/null 2>&1 || true
# The installer builds its pages (hidden when silent) on the build's virtual
# display, which wine-run.sh keeps running.
display=$(sed -n 's/^display=//p' "$build/wine-run.sh")
export DISPLAY=:${display:-0}
# Wine starts its desktop process for the first window of a session and ends
# it about a second after the last one: a timed run after a pause would pay
# that start (about 0.1 s), the next one not. A window kept open for the whole
# benchmark keeps the desktop running, as it always is on Windows.
wine winemine >/dev/null 2>&1 &
desktop_holder=$!
trap 'kill "$desktop_holder" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  pgrep -f 'explorer.exe /desktop' >/dev/null && break
  sleep 0.1
done
drive_c=$WINEPREFIX/drive_c
targets=$drive_c/ZylBench
mkdir -p "$targets"

# The Windows path of a Linux path (Wine shows the root as Z:).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

now() { printf '%s' "$EPOCHREALTIME"; }

# The Linux path of a path of the Wine prefix's C: drive.
unix_of() {
  local path=${1//\\//}
  printf '%s/%s' "$drive_c" "${path#[Cc]:/}"
}

# ---- the payloads and what is made of them --------------------------------

declare -A variant_files=([base]=2000 [mixed]=2000 [one]=1 [files]=20000 [bytes]=2000)
declare -A variant_bytes=([base]=104857600 [mixed]=104857600 [one]=3 [files]=104857600 [bytes]=1048576000)
declare -A variant_kind=([base]=text [mixed]=mixed [one]=text [files]=text [bytes]=text)
declare -A variant_title=([base]="2,000 files, 100 MB" [mixed]="2,000 files, 100 MB, mixed (half incompressible)"
                          [one]="a product of one 3-byte file"
                          [files]="20,000 files, 100 MB (10x the files)"
                          [bytes]="2,000 files, 1,000 MB (10x the bytes)")
zip_guid='{6D5F2A71-0C3B-4E1A-9B7E-5A1C2F3B4D01}'
sevenzip_guid='{6D5F2A71-0C3B-4E1A-9B7E-5A1C2F3B4D02}'

# Runs the command when the stamp file does not hold the text, then stores it.
made_once() {
  local stamp=$1 text=$2
  shift 2
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$text" ] && return 0
  rm -f "$stamp"
  "$@"
  printf '%s' "$text" >"$stamp"
}

make_payload() {
  rm -rf "$1/payload"
  log "making the $4 payload of $2 files, $3 bytes"
  perl "$top/bench/make-payload.pl" "$1/payload" "$2" "$3" "$4"
}

# A product folder as a maker ships it: Install.ini, Files.ini and the
# package, whose description installs the one file group "Payload" (the
# package's folder of that name) into the install path's "Bench" folder.
make_product() {
  local dir=$1 kind=$2 guid=$3 bytes=$4
  local product=$dir/$kind-product stage=$dir/stage
  rm -rf "$product" "$stage"
  mkdir -p "$product" "$stage"
  cp -al "$dir/payload" "$stage/Payload"
  cat >"$stage/Package.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<ALL>
	<Variables/>
	<ProductInfo>
		<Version>1.0.0</Version>
		<AppPath>Bench</AppPath>
		<GUID>$guid</GUID>
		<AppName>ZylBench $kind</AppName>
		<TotalSize>$bytes</TotalSize>
	</ProductInfo>
	<Components>
		<Component Caption="Payload">
			<Description>The benchmark payload</Description>
			<Checked>1</Checked>
			<IncludeFileGroup>Payload</IncludeFileGroup>
		</Component>
	</Components>
	<FileGroups>
		<FileGroup ID="Payload">
			<TargetDir>%APPPATH%</TargetDir>
		</FileGroup>
	</FileGroups>
</ALL>
XML
  log "packing the $kind package"
  if [ "$kind" = zip ]; then
    (cd "$stage" && zip -q -r "$product/Bench.zip" Package.xml Payload)
  else
    (cd "$stage" && 7zz a -bd -bso0 -t7z "$product/Bench.7z" Package.xml Payload)
  fi
  rm -rf "$stage"
  printf '[Install]\r\nProjectGUID=%s\r\nProjectGroup=ZylBench\r\nProjectName=ZylBench %s\r\nDefaultPath=C:\\ZylBench\\zyl-%s\r\nIniUTF8=1\r\nDebug=0\r\n' \
    "$guid" "$kind" "$kind" >"$product/Install.ini"
  printf '[Files]\r\n1=Bench.%s\r\n' "$kind" >"$product/Files.ini"
}

# An NSIS installer of the payload that also writes its Uninstall entry, and
# whose uninstaller deletes each file and folder it installed.
make_nsis() {
  local dir=$1 compressor=$2 name=$3
  local script=$dir/$name.nsi key="Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZylBench-$name"
  {
    printf 'Unicode true\nSetCompressor %s\nName "ZylBench %s"\nOutFile "%s.exe"\n' "$compressor" "$name" "$name"
    printf 'InstallDir "C:\\ZylBench\\%s"\nRequestExecutionLevel admin\n' "$name"
    printf 'Section\n  SetOutPath "$INSTDIR"\n  File /r "payload/*"\n  WriteUninstaller "$INSTDIR\\uninstall.exe"\n'
    printf '  WriteRegStr HKLM "%s" "DisplayName" "ZylBench %s"\n' "$key" "$name"
    printf '  WriteRegStr HKLM "%s" "UninstallString" "$INSTDIR\\uninstall.exe"\nSectionEnd\n' "$key"
    printf 'Section "Uninstall"\n'
    (cd "$dir/payload" && find . -type f | sort) | sed 's|^\./||; s|/|\\|g; s|^|  Delete "$INSTDIR\\|; s|$|"|'
    (cd "$dir/payload" && find . -mindepth 1 -type d | sort -r) | sed 's|^\./||; s|/|\\|g; s|^|  RMDir "$INSTDIR\\|; s|$|"|'
    printf '  Delete "$INSTDIR\\uninstall.exe"\n  RMDir "$INSTDIR"\n  DeleteRegKey HKLM "%s"\nSectionEnd\n' "$key"
  } >"$script"
  log "building $name.exe with makensis"
  (cd "$dir" && makensis -V1 "$name.nsi" >/dev/null)
}

# An MSI package of the payload, as wixl (msitools) builds it: a component
# per file, one feature, the files in a cabinet inside the package (MSZIP).
make_msi() {
  local dir=$1 msi=$dir/msi
  rm -rf "$msi"
  mkdir -p "$msi"
  (cd "$dir" && find payload -type f | sort |
     wixl-heat -p payload/ --directory-ref INSTALLDIR --component-group Payload --var var.SourceDir) >"$msi/files.wxs"
  cat >"$msi/product.wxs" <<'WXS'
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="ZylBench msi" Language="1033" Version="1.0.0" Manufacturer="ZylBench"
           UpgradeCode="6D5F2A71-0C3B-4E1A-9B7E-5A1C2F3B4D03">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>
    <Media Id="1" Cabinet="payload.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="INSTALLDIR" Name="ZylBenchMsi"/>
    </Directory>
    <Feature Id="Payload" Level="1">
      <ComponentGroupRef Id="Payload"/>
    </Feature>
  </Product>
</Wix>
WXS
  log "building bench.msi with wixl"
  # wixl takes the sources relative to the current folder only.
  (cd "$dir" && wixl -D SourceDir=payload -o msi/bench.msi msi/product.wxs msi/files.wxs)
}

prepare_variant() {
  local v=$1 dir=$work/$1 files=${variant_files[$1]} bytes=${variant_bytes[$1]} kind=${variant_kind[$1]}
  mkdir -p "$dir"
  # The text-like payloads keep the stamp they had before the mixed one came.
  local stamp="$files $bytes v1"
  [ "$kind" = text ] || stamp="$files $bytes $kind v1"
  made_once "$dir/payload.stamp" "$stamp" make_payload "$dir" "$files" "$bytes" "$kind"
  local made="$(cat "$dir/payload.stamp") product v1"
  made_once "$dir/zip-product.stamp" "$made" make_product "$dir" zip "$zip_guid" "$bytes"
  made_once "$dir/7z-product.stamp" "$made" make_product "$dir" 7z "$sevenzip_guid" "$bytes"
  made_once "$dir/nsis-zlib.stamp" "$made nsis v1" make_nsis "$dir" zlib nsis-zlib
  made_once "$dir/nsis-lzma.stamp" "$made nsis v1" make_nsis "$dir" "/SOLID lzma" nsis-lzma
  made_once "$dir/msi.stamp" "$made msi v1" make_msi "$dir"
}

# ---- the contenders ---------------------------------------------------------
# Each prints the seconds of its timed part, or "skip: why". Removals run
# after the install of the same contender; what a contender leaves behind is
# cleared untimed before the next one.

declare -A times

# The payload arrived whole below the folder (files and bytes).
check_tree() {
  local folder=$1 v=$2 count size
  count=$(find "$folder" -type f | wc -l)
  size=$(find "$folder" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%.0f", s }')
  [ "$count" -ge "${variant_files[$v]}" ] && [ "$size" -ge "${variant_bytes[$v]}" ]
}

# No file of the payload is left below the folder.
check_removed() {
  [ ! -d "$1" ] || [ -z "$(find "$1" -type f ! -name uninstall.exe -print -quit)" ]
}

timed_wine() {
  local t0 t1
  t0=$(now)
  wine "$@" >/dev/null 2>&1 || return 1
  t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}

nsis_install() {
  local v=$1 name=$2 target=$targets/$2
  rm -rf "$target"
  timed_wine "$(winpath "$work/$v/$name.exe")" /S "/D=C:\\ZylBench\\$name" || { echo "skip: $name.exe failed"; return; }
  check_tree "$target" "$v" || echo " (payload incomplete)"
}

nsis_uninstall() {
  local name=$2 target=$targets/$2
  [ -f "$target/uninstall.exe" ] || { echo "skip: no uninstaller"; return; }
  # "_?=" keeps the uninstaller in place, so that its process ends with its
  # work; it takes the folder only unquoted, and wine quotes an argument with
  # a blank, hence install folders without blanks.
  timed_wine "C:\\ZylBench\\$name\\uninstall.exe" /S "_?=C:\\ZylBench\\$name" || echo "skip: the uninstaller failed"
  check_removed "$target" || echo " (payload left behind)"
  rm -rf "$target"
}

msi_install() {
  local v=$1 target=$targets/msi
  rm -rf "$target"
  timed_wine msiexec /i "$(winpath "$work/$v/msi/bench.msi")" /qn "INSTALLDIR=C:\\ZylBench\\msi" ||
    { echo "skip: msiexec /i failed"; return; }
  check_tree "$target" "$v" || echo " (payload incomplete)"
}

# Wine's msiexec takes the folder from the properties again, not from what
# the installation registered, and leaves the emptied folders: only files
# count.
msi_uninstall() {
  local v=$1 target=$targets/msi
  [ -d "$target" ] || { echo "skip: not installed"; return; }
  timed_wine msiexec /x "$(winpath "$work/$v/msi/bench.msi")" /qn "INSTALLDIR=C:\\ZylBench\\msi" ||
    echo "skip: msiexec /x failed"
  check_removed "$target" || echo " (payload left behind)"
  rm -rf "$target"
}

# Slot of our installer: "Install.exe /silent" started from the product
# folder, which then holds the program, the 7-Zip library, the skin archive
# and the uninstaller as a maker ships them.
zyl_install() {
  local v=$1 kind=$2 product=$work/$1/$2-product target=$targets/zyl-$2
  for file in Install.exe Uninstall.exe 7z.dll ZylInstallRes.zip; do
    [ -f "$build/bin/$file" ] || { echo "skip: build/bin/$file is not built yet"; return; }
  done
  cp "$build/bin/Install.exe" "$build/bin/7z.dll" "$build/bin/ZylInstallRes.zip" "$product/"
  cp "$build/bin/Uninstall.exe" "$product/Uninstall.dat"
  rm -rf "$target"
  timed_wine "$(winpath "$product/Install.exe")" /silent /forcePath "C:\\ZylBench\\zyl-$kind" ||
    { echo "skip: Install.exe /silent failed"; return; }
  check_tree "$target" "$v" || echo " (payload incomplete)"
}

# Slot of our uninstaller: the deployed one that the product's Uninstall
# entry names, with "/quiet".
zyl_uninstall() {
  local kind=$2 guid uninstaller
  [ "$kind" = zip ] && guid=$zip_guid || guid=$sevenzip_guid
  uninstaller=$(wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$guid" \
                  /v UninstallString /reg:32 2>/dev/null | tr -d '\r' |
                awk '$1 == "UninstallString" { $1 = ""; $2 = ""; sub(/^ +/, ""); print }') || uninstaller=
  uninstaller=${uninstaller//\"/}
  [ -n "$uninstaller" ] || { echo "skip: no deployed uninstaller"; return; }
  timed_wine "$uninstaller" /quiet || echo "skip: the uninstaller failed"
  # The uninstaller's batch file deletes the program and its folder once the
  # process has ended: untimed, the next round waits for it (it retries
  # each second for a minute).
  local program
  program=$(unix_of "$uninstaller")
  for _ in $(seq 700); do
    [ -e "$program" ] || break
    sleep 0.1
  done
  for _ in $(seq 20); do
    [ -e "$(dirname "$program")" ] || break
    sleep 0.1
  done
  [ ! -e "$program" ] || echo " (self-removal not done)"
  check_removed "$targets/zyl-$kind" || echo " (payload left behind)"
  rm -rf "$targets/zyl-$kind"
}

reader() {
  local v=$1 kind=$2 out=$targets/reader-$2 seconds
  rm -rf "$out"
  seconds=$(wine "$build/bin/ArchiveBench.exe" "$kind" "$(winpath "$work/$v/$kind-product/Bench.$kind")" \
              "C:\\ZylBench\\reader-$kind" 2>/dev/null | tr -d '\r') || true
  case $seconds in
    [0-9]*) printf '%s' "$seconds" ;;
    *) echo "skip: ArchiveBench $kind failed" ;;
  esac
  rm -rf "$out"
}

native() {
  local v=$1 tool=$2 out=$work/floor-out t0 t1
  rm -rf "$out"
  t0=$(now)
  case $tool in
    unzip) unzip -q "$work/$v/zip-product/Bench.zip" -d "$out" ;;
    7zz) 7zz x -bd -bso0 "$work/$v/7z-product/Bench.7z" "-o$out" ;;
    cp) cp -r "$work/$v/payload" "$out" ;;
  esac
  t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
  rm -rf "$out"
}

contenders=(zyl-zip-install zyl-zip-uninstall zyl-7z-install zyl-7z-uninstall
            nsis-zlib-install nsis-zlib-uninstall nsis-lzma-install nsis-lzma-uninstall
            msi-install msi-uninstall reader-zip reader-7z unzip 7zz cp)
declare -A label=(
  [zyl-zip-install]="Install /silent, zip package" [zyl-zip-uninstall]="Uninstall /quiet (zip product)"
  [zyl-7z-install]="Install /silent, 7z package" [zyl-7z-uninstall]="Uninstall /quiet (7z product)"
  [nsis-zlib-install]="NSIS zlib installer /S" [nsis-zlib-uninstall]="NSIS zlib uninstaller /S"
  [nsis-lzma-install]="NSIS solid LZMA installer /S" [nsis-lzma-uninstall]="NSIS solid LZMA uninstaller /S"
  [msi-install]="MSI package, msiexec /i /qn" [msi-uninstall]="MSI package, msiexec /x /qn"
  [reader-zip]="ZylZipUnzipper::UnzipAll" [reader-7z]="Zyl7zUnzipper::ExtractAll"
  [unzip]="unzip (Linux)" [7zz]="7zz x (Linux)" [cp]="cp -r (Linux)")

run_contender() {
  local v=$1 c=$2
  case $c in
    zyl-zip-install) zyl_install "$v" zip ;;
    zyl-zip-uninstall) zyl_uninstall "$v" zip ;;
    zyl-7z-install) zyl_install "$v" 7z ;;
    zyl-7z-uninstall) zyl_uninstall "$v" 7z ;;
    nsis-*-install) nsis_install "$v" "${c%-install}" ;;
    nsis-*-uninstall) nsis_uninstall "$v" "${c%-uninstall}" ;;
    msi-install) msi_install "$v" ;;
    msi-uninstall) msi_uninstall "$v" ;;
    reader-*) reader "$v" "${c#reader-}" ;;
    *) native "$v" "$c" ;;
  esac
}

# "median low-high" of the numbers given.
summary() {
  printf '%s\n' "$@" | sort -g | awk '{ t[NR] = $1 } END {
    m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "%.3f %.3f-%.3f", m, t[1], t[NR] }'
}

median_of() { set -- $1; printf '%s' "$1"; }

results=$work/results.txt
: >"$results"
out() { printf '%s\n' "$*" | tee -a "$results"; }

declare -A medians
for v in ${variants//,/ }; do
  [ -n "${variant_files[$v]:-}" ] || fail "unknown variant $v (base, mixed, one, files, bytes)"
  prepare_variant "$v"
  declare -A samples=() skipped=()
  load_before=$(cut -d' ' -f1 /proc/loadavg)
  for ((r = 1; r <= rounds; r++)); do
    log "variant $v, round $r of $rounds"
    for c in "${contenders[@]}"; do
      result=$(run_contender "$v" "$c") || result="skip: it failed"
      case $result in
        skip:*) skipped[$c]=${result#skip: } ;;
        *" (payload incomplete)") skipped[$c]="the payload did not arrive whole" ;;
        *" (payload left behind)") skipped[$c]="files of the payload were left behind" ;;
        *" (self-removal not done)") skipped[$c]="the uninstaller was still there after a minute" ;;
        *) samples[$c]="${samples[$c]:-} $result" ;;
      esac
    done
  done
  out ""
  out "${variant_title[$v]}: $rounds rounds, seconds (median, low-high); $(nproc) cores, $(uname -r)," \
      "load average $load_before before, $(cut -d' ' -f1 /proc/loadavg) after"
  for c in "${contenders[@]}"; do
    if [ -n "${skipped[$c]:-}" ] || [ -z "${samples[$c]:-}" ]; then
      out "$(printf '  %-34s %s' "${label[$c]}" "skipped: ${skipped[$c]:-no result}")"
      continue
    fi
    s=$(summary ${samples[$c]})
    medians[$v.$c]=$(median_of "$s")
    out "$(printf '  %-34s %6s  %s' "${label[$c]}" "${s%% *}" "${s#* }")"
  done
  ratio() {
    local a=${medians[$v.$1]:-} b=${medians[$v.$2]:-}
    if [ -n "$a" ] && [ -n "$b" ]; then
      awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }'
    else
      printf 'n/a'
    fi
  }
  out "  Ratios (our time over the other's; at most 1 is at least as fast):"
  out "    Install zip vs NSIS zlib $(ratio zyl-zip-install nsis-zlib-install)," \
      "Install 7z vs NSIS LZMA $(ratio zyl-7z-install nsis-lzma-install)," \
      "Uninstall vs NSIS uninstaller $(ratio zyl-zip-uninstall nsis-zlib-uninstall)," \
      "Uninstall 7z product vs NSIS LZMA uninstaller $(ratio zyl-7z-uninstall nsis-lzma-uninstall)"
  out "    Install zip vs MSI $(ratio zyl-zip-install msi-install)," \
      "Uninstall vs MSI removal $(ratio zyl-zip-uninstall msi-uninstall)"
  out "    readers: zip vs unzip $(ratio reader-zip unzip), 7z vs 7zz x $(ratio reader-7z 7zz)"
done

if [[ ",$variants," == *,base,* ]] && { [[ ",$variants," == *,files,* ]] || [[ ",$variants," == *,bytes,* ]]; }; then
  out ""
  out "Growth: median seconds, and the factor over the base payload (10 is a flat cost per file or byte)"
  for c in "${contenders[@]}"; do
    base=${medians[base.$c]:-}
    [ -n "$base" ] || continue
    line=$(printf '  %-34s %6s' "${label[$c]}" "$base")
    for v in files bytes; do
      m=${medians[$v.$c]:-}
      [ -n "$m" ] && line+=$(awk -v m="$m" -v b="$base" -v v="$v" 'BEGIN { printf "   10x %s %7.2f (%.1fx)", v, m, m / b }')
    done
    out "$line"
  done
fi
log "results kept in $results"
