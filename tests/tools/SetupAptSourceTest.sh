#!/usr/bin/env bash
# The setup finds Debian's mirror in apt sources of either form, and says so
# when there is none. Usage: SetupAptSourceTest.sh <source folder>
set -uo pipefail
setup=$1/tools/setup.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# Writes the named files (path=content pairs) into a fresh apt folder of
# the case and runs the look-up there.
look_up() {
  local etc=$scratch/$1 pair
  shift
  mkdir -p "$etc/sources.list.d"
  for pair in "$@"; do
    printf '%s' "${pair#*=}" > "$etc/${pair%%=*}"
  done
  SETUP_APT_ETC=$etc bash "$setup" --apt-source 2>"$etc.err"
}

# expect <case> <uri> <file=content>...
expect() {
  local name=$1 want=$2 got
  shift 2
  got=$(look_up "$name" "$@")
  if [ "$got" != "$want" ]; then
    printf 'FAIL %s: got "%s", want "%s"; stderr: %s\n' "$name" "$got" "$want" "$(cat "$scratch/$name.err")"
    failures=$((failures + 1))
  fi
}

# expect_none <case> <file=content>...: fails, naming what was looked for.
expect_none() {
  local name=$1 got status
  shift
  got=$(look_up "$name" "$@")
  status=$?
  if [ $status -eq 0 ] || [ -n "$got" ] || ! grep -q 'no apt source of Debian bookworm' "$scratch/$name.err"; then
    printf 'FAIL %s: status %s, output "%s", stderr "%s"\n' "$name" "$status" "$got" "$(cat "$scratch/$name.err")"
    failures=$((failures + 1))
  fi
}

deb822='Types: deb
# http://snapshot.debian.org/archive/debian-security/20250520T000000Z
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
# http://snapshot.debian.org/archive/debian/20250520T000000Z
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
'
one_line='# deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_ - Official amd64 DVD]/ bookworm main
deb http://security.debian.org/debian-security bookworm-security main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://ftp.de.debian.org/debian/ bookworm main contrib
deb http://deb.debian.org/debian bookworm main
'

expect deb822 http://deb.debian.org/debian "sources.list.d/debian.sources=$deb822"
expect one-line http://ftp.de.debian.org/debian/ "sources.list=$one_line"
expect one-line-in-list.d http://deb.debian.org/debian \
  "sources.list.d/debian.list=deb http://deb.debian.org/debian bookworm main"
expect options-with-blanks http://mirror.example/debian \
  "sources.list=deb [ arch=amd64 ] http://mirror.example/debian stable main"
# sources.list is read before sources.list.d, whose files go in name order.
expect sources-list-first http://one.example/debian \
  "sources.list=deb http://one.example/debian bookworm main" \
  "sources.list.d/debian.sources=$deb822"
expect list.d-in-name-order http://a.example/debian \
  "sources.list.d/a.list=deb http://a.example/debian bookworm main" \
  "sources.list.d/b.sources=$deb822"
expect disabled-stanza-and-continuation http://second.example/debian \
  "sources.list.d/debian.sources=Types: deb
URIs: http://first.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb deb-src
URIs:
 http://second.example/debian
 http://third.example/debian
suites: bookworm
Components: contrib
 main
"
expect_none empty-folder
expect_none disabled-files "sources.list.d/debian.sources.disabled=$deb822" "sources.list.d/debian.list.save=$one_line"
expect_none other-archives-only \
  "sources.list=deb http://security.debian.org/debian-security bookworm-security main
deb https://download.docker.com/linux/debian bookworm stable
deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_ - Official amd64 DVD]/ bookworm main
# deb http://deb.debian.org/debian bookworm main
"

[ $failures -eq 0 ] || exit 1
echo "every apt source case passed"
