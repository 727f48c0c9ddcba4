#!/usr/bin/env bash
# The Wine wrapper gives Wine a UTF-8 locale when the environment names none
# and keeps one the user set, and says nothing of its own (no display's lock
# yet is no news). Wine and its server are stand-ins here that
# report the locale they were started with.
# Usage: WineRunLocaleTest.sh <source folder>
set -uo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
bash=$(command -v bash)
mkdir -p "$scratch/bin"
printf '#!%s\n:\n' "$bash" > "$scratch/bin/wineserver"
printf '#!%s\necho "LANG=${LANG-unset} LC_ALL=${LC_ALL-unset} LC_CTYPE=${LC_CTYPE-unset}"\n' "$bash" > "$scratch/bin/wine"
chmod +x "$scratch/bin/wine" "$scratch/bin/wineserver"
# Without Xvfb on the path the wrapper starts no display.
sed -e "s|@ZYL_WINEPREFIX@|$scratch/prefix|" -e 's|@ZYL_DISPLAY@|999|' "$1/tools/wine-run.sh.in" > "$scratch/wine-run.sh"

failures=0
while IFS='|' read -r environment want; do
  # shellcheck disable=SC2086
  got=$(env -i PATH="$scratch/bin" $environment "$bash" "$scratch/wine-run.sh" test.exe 2>"$scratch/stderr")
  if [ "$got" != "$want" ]; then
    printf 'FAIL [%s]: got "%s", want "%s"\n' "$environment" "$got" "$want"
    failures=$((failures + 1))
  fi
  if [ -s "$scratch/stderr" ]; then
    printf 'FAIL [%s]: the wrapper wrote: %s\n' "$environment" "$(cat "$scratch/stderr")"
    failures=$((failures + 1))
  fi
done <<'CASES'
|LANG=C.UTF-8 LC_ALL=unset LC_CTYPE=unset
LANG=|LANG=C.UTF-8 LC_ALL=unset LC_CTYPE=unset
LANG=de_DE.UTF-8|LANG=de_DE.UTF-8 LC_ALL=unset LC_CTYPE=unset
LANG=C|LANG=C LC_ALL=unset LC_CTYPE=unset
LC_ALL=C|LANG=unset LC_ALL=C LC_CTYPE=unset
LC_CTYPE=C.UTF-8|LANG=unset LC_ALL=unset LC_CTYPE=C.UTF-8
LC_MESSAGES=fr_FR.UTF-8|LANG=C.UTF-8 LC_ALL=unset LC_CTYPE=unset
CASES

[ $failures -eq 0 ] || exit 1
echo "every locale case passed"
