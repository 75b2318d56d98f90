#!/usr/bin/env bash
# Builds the .deb of this build tree with CPack into BUILD/package-test
# (kept for the lintian test), checks its control fields, unpacks it into a
# root with dpkg -x and runs both programs from there.
# Usage: deb_test.sh VERSION BUILD GAMEDIR BINDIR (full paths: the game's, the reader's)
set -euo pipefail
version=$1 build=$2 gamedir=$3 bindir=$4
for tool in dpkg-deb dpkg-shlibdeps; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (package dpkg-dev; scripts/setup --tests installs it)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$build/package-test
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$out"/*.deb)
field() { dpkg-deb -f "$deb" "$1"; }
fail=0
check() {
  local name=$1 pattern=$2 value
  value=$(field "$name")
  if ! grep -Eq "$pattern" <<<"$value"; then
    echo "$name is '$value', expected to match '$pattern'"
    fail=1
  fi
}
check Package '^tavarix$'
check Version "^$version\$"
check Section '^games$'
check Architecture "^$(dpkg --print-architecture)$"
# console-data for the fonts, and what dpkg-shlibdeps found the programs link.
check Depends '(^|, )console-data($|,)'
check Depends '(^|, )libc6 \(>= '
check Depends '(^|, )libzip4 '
check Recommends 'libsdl2'
check Description '.'
dpkg-deb -I "$deb" >/dev/null
[ $fail -eq 0 ] || { dpkg-deb -I "$deb"; exit 1; }

# The same commit packs to the same bytes: the members in sorted order, each
# stamped with one time, the commit's when this is a git clone.
members=$(dpkg-deb --fsys-tarfile "$deb" | tar -t)
LC_ALL=C sort -c <<<"$members" || { echo "the data members are not sorted"; exit 1; }
stamps=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | awk '{print $4, $5}' | sort -u)
[ "$(wc -l <<<"$stamps")" -eq 1 ] || { echo "the members have several times: $stamps"; exit 1; }
source=$(dirname "$0")/../..
if commit=$(git -C "$source" log -1 --format=%ct 2>/dev/null) && [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  want=$(TZ=UTC date -d "@$commit" '+%Y-%m-%d %H:%M:%S')
  [ "$stamps" = "$want" ] || { echo "the members are stamped $stamps, the commit $want"; exit 1; }
fi

dpkg -x "$deb" "$work/root"
[ "$("$work/root$gamedir/tavarix" --version)" = "tavarix $version" ] || exit 1
[ "$("$work/root$bindir/quilview" --version)" = "quilview $version" ] || exit 1
# The reader converts from the unpacked package too (no screen needed).
"$work/root$bindir/quilview" --to txt -o "$work/manual.txt"
grep -q Quilview "$work/manual.txt"
echo "$(basename "$deb"): fields as expected; both programs run from the unpacked package"
dpkg-deb -I "$deb" | sed -n '/Package:/,$p'
