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
    ;;
  metainfo)
    need appstreamcli appstream
    appstreamcli validate --no-net --pedantic "$built/fi.zizio.tavarix.metainfo.xml"
    grep -q '<launchable type="desktop-id">tavarix.desktop</launchable>' \
      "$built/fi.zizio.tavarix.metainfo.xml"
    ;;
  mime)
    need update-mime-database shared-mime-info
    db=$(mktemp -d)
    trap 'rm -rf "$db"' EXIT
    mkdir -p "$db/packages"
    cp "$source/quilview.xml" "$db/packages/"
    # It refuses a file that is not valid shared-mime-info XML.
    update-mime-database "$db" >/dev/null 2>&1 || { update-mime-database "$db"; exit 1; }
    grep -qx 'text/x-qvd:\*\.qvd' <(cut -d: -f2- "$db/globs2")
    grep -aq '<HYPERTEXT>' "$db/magic"
    grep -q 'text/x-qvd text/plain' "$db/subclasses"
    ;;
  *)
    echo "lint_test.sh: unknown check '$what'" >&2
    exit 2
    ;;
esac
echo "$what: clean"
