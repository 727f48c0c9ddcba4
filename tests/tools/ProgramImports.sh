#!/usr/bin/env bash
# The libraries both programs import at load time. Windows loads an imported
# library before any of the program's code runs, from the program's own
# folder first unless it is one of the libraries it always takes from the
# system folder: a download folder holding a planted copy would run it. So
# the import tables may list only those (the KnownDLLs of every Windows the
# programs support, and the system's API-set names); anything else is loaded
# by the programs themselves, by full path or from the system folder only.
# Usage: ProgramImports.sh <objdump> <program>...
set -uo pipefail
objdump=$1
shift
allowed=" advapi32.dll comdlg32.dll gdi32.dll imagehlp.dll imm32.dll kernel32.dll msvcrt.dll normaliz.dll nsi.dll"
allowed+=" ole32.dll oleaut32.dll psapi.dll rpcrt4.dll sechost.dll setupapi.dll shell32.dll shlwapi.dll user32.dll"
allowed+=" wldap32.dll ws2_32.dll "
failures=0
for program in "$@"; do
  names=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
  if [ -z "$names" ]; then
    printf 'FAIL %s: no import table read\n' "$program"
    failures=$((failures + 1))
    continue
  fi
  for name in $names; do
    case "$name" in
      api-ms-win-*|ext-ms-win-*) continue ;;
    esac
    if [[ "$allowed" != *" $name "* ]]; then
      printf 'FAIL %s imports %s, which Windows may take from the program'"'"'s folder\n' "$program" "$name"
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ]
