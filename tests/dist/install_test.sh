#!/usr/bin/env bash
# Installs this build tree into a DESTDIR, checks that every file lies where
# the layout puts it, moves the whole install elsewhere, and starts the
# installed game in a pseudo-terminal (tmux): it must find its data and the
# reader through the relative paths compiled in, show its first picture, and
# open its help in the reader from the main menu.
# Usage: install_test.sh VERSION BUILD PREFIX GAMEDIR BINDIR DATADIR DATAROOTDIR MANDIR
# (full paths; GAMEDIR holds the game, BINDIR the reader)
set -euo pipefail
version=$1 build=$2 prefix=$3 gamedir=$4 bindir=$5 datadir=$6 datarootdir=$7 mandir=$8

work=$(mktemp -d)
socket="install-test-$$"
cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

DESTDIR=$work/root cmake --install "$build" >"$work/install.log" ||
  { cat "$work/install.log"; exit 1; }
root=$work/root
expected=(
  "$gamedir/tavarix" "$bindir/quilview"
  "$datadir/tavarix/PICDATA.BIN" "$datadir/tavarix/WAVDATA.BIN" "$datadir/tavarix/tavx.qvd"
  "$datarootdir/applications/tavarix.desktop" "$datarootdir/applications/quilview.desktop"
  "$datarootdir/icons/hicolor/48x48/apps/tavarix.png"
  "$datarootdir/icons/hicolor/64x64/apps/tavarix.png"
  "$datarootdir/icons/hicolor/128x128/apps/tavarix.png"
  "$datarootdir/icons/hicolor/scalable/apps/tavarix.svg"
  "$datarootdir/metainfo/fi.zizio.tavarix.metainfo.xml"
  "$datarootdir/mime/packages/quilview.xml"
  "$mandir/man6/tavarix.6.gz" "$mandir/man1/quilview.1.gz"
  "$datarootdir/doc/tavarix/copyright" "$datarootdir/doc/tavarix/changelog.gz"
)
status=0
for file in "${expected[@]}"; do
  [ -f "$root$file" ] || { echo "not installed: $file"; status=1; }
done
[ $status -eq 0 ] || { (cd "$root" && find . -type f | sort); exit 1; }
# The Debian package alone carries the lintian overrides.
[ ! -e "$root$datarootdir/lintian" ] || { echo "make install put lintian overrides in place"; exit 1; }
# The installed programs carry no compiler version strings.
for program in "$gamedir/tavarix" "$bindir/quilview"; do
  if readelf -S "$root$program" | grep -q '\.comment'; then
    echo "$program has a .comment section"
    exit 1
  fi
done
# The man page names the data where this layout puts it.
zgrep -q "$datadir/tavarix/PICDATA.BIN" "$root$mandir/man6/tavarix.6.gz" ||
  { echo "tavarix.6 does not name $datadir/tavarix"; exit 1; }

# The whole install moved: only the relative path can find the data now.
for dir in "$gamedir" "$bindir"; do
  case $dir in "$prefix"/*) ;; *) echo "$dir is outside $prefix"; exit 1 ;; esac
done
moved=$work/moved
mv "$root$prefix" "$moved"
game=$moved/${gamedir#"$prefix"/}/tavarix
reader=$moved/${bindir#"$prefix"/}/quilview
[ "$("$game" --version)" = "tavarix $version" ] || { "$game" --version; exit 1; }
[ "$("$reader" --version)" = "quilview $version" ] || { "$reader" --version; exit 1; }

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed (scripts/setup --tests installs it); the files are in place"
  exit 77
fi
mkdir -p "$work/tmp" "$work/no-programs"
# An empty PATH: only the relative path compiled in can find the reader.
tmux -L "$socket" new-session -d -x 80 -y 25 \
  "env -u DISPLAY -u WAYLAND_DISPLAY -u TAVARIX_DATA PATH='$work/no-programs' TMPDIR='$work/tmp' '$game' --display terminal --audio none 2>'$work/err'; echo \$? >'$work/status'; sleep 60"
# The first picture is drawn in half blocks once both archives are
# unpacked (the start-up messages before it are plain text); a missing
# archive ends the game with a message instead.
for ((i = 0; i < 200; i++)); do
  blocks=$(tmux -L "$socket" capture-pane -p | grep -o '[▀▄█]' | wc -l || true)
  [ "$blocks" -gt 300 ] && break
  [ -f "$work/status" ] && break
  sleep 0.1
done
if [ -f "$work/status" ] || [ "$blocks" -le 300 ]; then
  echo "the installed game did not show its first picture:"
  tmux -L "$socket" capture-pane -p | grep -v '^$' || true
  cat "$work/err" 2>/dev/null || true
  exit 1
fi

# Past the three intro pictures (keys typed ahead are kept) to the main
# menu, whose 5 opens the help in the reader.
tmux -L "$socket" send-keys Enter Enter Enter 5
for ((i = 0; i < 200; i++)); do
  screen=$(tmux -L "$socket" capture-pane -p)
  grep -q "File: 'tavx.qvd'" <<<"$screen" && break
  [ -f "$work/status" ] && break
  sleep 0.1
done
if ! grep -q "File: 'tavx.qvd'" <<<"$screen"; then
  echo "the installed game's help did not open in the reader $reader:"
  grep -v '^$' <<<"$screen" || true
  cat "$work/err" 2>/dev/null || true
  exit 1
fi
echo "installed game started from $game, showed its first picture and opened its help in $reader"
