#!/usr/bin/env bash
# The packaging files checked by the tools distributions check them with.
# Usage: lint_test.sh man|desktop|metainfo|mime SOURCE_DIST BUILD_DIST [TAVARIX QUILVIEW]
# (man also needs the two programs). Exit 77 (skipped) when the tool is missing.
set -euo pipefail
what=$1 source=$2 built=$3

need() {
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "SKIP: $1 is not installed (package $2; scripts/setup --tests installs it)"
    exit 77
  fi
}
# A checker that says anything fails the test, whatever its exit status.
silent() {
  local out
  out=$("$@" 2>&1) || { echo "$* failed:"; echo "$out"; exit 1; }
  [ -z "$out" ] || { echo "$* warned:"; echo "$out"; exit 1; }
}

case $what in
  man)
    # Either checker is enough; each one present is run.
    checkers=0
    for page in "$built/tavarix.6" "$built/quilview.1"; do
      if command -v mandoc >/dev/null 2>&1; then
        silent mandoc -Tlint -Wwarning "$page"
        checkers=1
      fi
      if command -v groff >/dev/null 2>&1; then
        silent groff -man -ww -z "$page"
        checkers=1
      fi
      [ $checkers -eq 1 ] ||
        { echo "SKIP: neither mandoc nor groff is installed (scripts/setup --tests installs both)"; exit 77; }
      # Every placeholder was filled in by CMake.
      if grep -n '@[A-Z_]*@' "$page"; then echo "$page: unfilled placeholder"; exit 1; fi
    done
    # The size needed, in one wording in both pages.
    size='In a terminal the game needs 80 columns and 24 rows, the reader 80 columns and 10 rows.'
    for page in "$built/tavarix.6" "$built/quilview.1"; do
      grep -qF "$size" <(grep -v '^\.' "$page" | tr '\n' ' ' | tr -s ' ') ||
        { echo "$(basename "$page") does not say: $size"; exit 1; }
    done
    # The language is chosen as in gettext programs, and the game's page
    # says how.
    for variable in TAVARIX_LANGUAGE LANGUAGE LC_ALL LC_MESSAGES LANG; do
      grep -q "^\.B $variable\$" "$built/tavarix.6" ||
        { echo "tavarix.6 does not describe $variable"; exit 1; }
    done
    # Each long option that --help lists is described in the man page.
    for pair in "$4:$built/tavarix.6" "$5:$built/quilview.1"; do
      program=${pair%%:*} page=${pair#*:}
      # Whole texts, not pipes into grep -q: its early exit would fail the
      # pipe under pipefail.
      help=$("$program" --help)
      bold=$(sed 's/\\-/-/g' "$page" | grep '^\.[A-Z]*B[A-Z]* ')
      for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
        grep -q -- "$option" <<<"$bold" ||
          { echo "$(basename "$page") does not describe $option"; exit 1; }
      done
    done
    ;;
  desktop)
    need desktop-file-validate desktop-file-utils
    silent desktop-file-validate "$source/tavarix.desktop" "$source/quilview.desktop"
    grep -qx 'MimeType=text/x-qvd;' "$source/quilview.desktop"
    # Both languages of the game: English as the default, Finnish as [fi].
    for entry in "$source/tavarix.desktop" "$source/quilview.desktop"; do
      for key in Name GenericName Comment Keywords; do
        for suffix in '' '\[fi\]'; do
          grep -q "^$key$suffix=." "$entry" ||
            { echo "$(basename "$entry") has no $key${suffix//\\/}"; exit 1; }
        done
      done
    done
    ;;
  metainfo)
    need appstreamcli appstream
    appstreamcli validate --no-net --pedantic "$built/fi.zizio.tavarix.metainfo.xml"
    metainfo=$built/fi.zizio.tavarix.metainfo.xml
    grep -q '<launchable type="desktop-id">tavarix.desktop</launchable>' "$metainfo"
    # Name, summary and every paragraph of the description in English and
    # in Finnish.
    for element in name summary p; do
      english=$(grep -c "<$element>" "$metainfo" || true)
      finnish=$(grep -c "<$element xml:lang=\"fi\">" "$metainfo" || true)
      if [ "$english" -eq 0 ] || [ "$english" -ne "$finnish" ]; then
        echo "metainfo: $english English and $finnish Finnish <$element>"
        exit 1
      fi
    done
    ;;
  mime)
    need update-mime-database shared-mime-info
    data=$(mktemp -d)
    trap 'rm -rf "$data"' EXIT
    db=$data/mime
    mkdir -p "$db/packages"
    cp "$source/quilview.xml" "$db/packages/"
    # It refuses a file that is not valid shared-mime-info XML.
    update-mime-database "$db" >/dev/null 2>&1 || { update-mime-database "$db"; exit 1; }
    grep -qx 'text/x-qvd:\*\.qvd' <(cut -d: -f2- "$db/globs2")
    grep -aq '<HYPERTEXT>' "$db/magic"
    grep -q 'text/x-qvd text/plain' "$db/subclasses"
    # What a desktop makes of files: xdg-mime asks GLib under GNOME, which
    # reads this database from XDG_DATA_HOME. Names without .qvd leave it to
    # the magic: the first line's tag in any case after blanks, as the
    # loader takes it, up to byte 2036 of the 2047 it reads ("!": any other
    # type; the rest of the file is a QVD's, which HTML's magic also likes).
    need xdg-mime xdg-utils
    need gio libglib2.0-bin
    files=$(mktemp -d)
    trap 'rm -rf "$data" "$files"' EXIT
    blanks() { printf "%${1}s" ""; }
    cases=(
      "text/x-qvd|<HYPERTEXT>"
      "text/x-qvd|   <HYPERTEXT>"
      "text/x-qvd|$(printf '\t') <hypertext>"
      "text/x-qvd|  <HyperText>  "
      "text/x-qvd|$(blanks 2036)<HYPERTEXT>"
      "!text/x-qvd|$(blanks 2037)<HYPERTEXT>"
      "!text/x-qvd|<HYPERTEX>"
      "!text/x-qvd|Just some text."
    )
    failed=0
    n=0
    for entry in "${cases[@]}"; do
      want=${entry%%|*} first=${entry#*|}
      file=$files/document$((n++))
      printf '%s\n<HEADER>\n<VERSION:1>\n<BODY>\nText.\n<EOP>\n' "$first" >"$file"
      got=$(XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME=$data xdg-mime query filetype "$file")
      if { [ "${want:0:1}" = '!' ] && [ "$got" = "${want:1}" ]; } ||
         { [ "${want:0:1}" != '!' ] && [ "$got" != "$want" ]; }; then
        echo "first line '${first:0:40}' (${#first} bytes): $got, expected $want"
        failed=1
      fi
    done
    printf 'Not a hypertext.\n' >"$files/named.qvd"
    got=$(XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME=$data xdg-mime query filetype "$files/named.qvd")
    [ "$got" = text/x-qvd ] || { echo "named.qvd: $got, expected text/x-qvd"; failed=1; }
    [ $failed -eq 0 ] || exit 1
    ;;
  *)
    echo "lint_test.sh: unknown check '$what'" >&2
    exit 2
    ;;
esac
echo "$what: clean"
