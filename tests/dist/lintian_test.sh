#!/usr/bin/env bash
# Debian's own check of the .deb that deb_test.sh made: no error and no
# warning, pedantic and informational tags shown; the overrides the package carries are
# listed. Only a package for /usr is a distribution's (a /usr/local build
# is skipped). The maintainer a machine gives by default (root, or a host
# name without a domain) is that machine's, not the package's: its tags are
# suppressed with a note; a release sets DEBFULLNAME and DEBEMAIL.
# Usage: lintian_test.sh BUILD PREFIX
set -euo pipefail
build=$1 prefix=$2
if ! command -v lintian >/dev/null 2>&1; then
  echo "SKIP: lintian is not installed (package lintian; scripts/setup --tests installs it)"
  exit 77
fi
if [ "$prefix" != /usr ]; then
  echo "SKIP: a package for $prefix is not a distribution's; scripts/check-builds debian checks the /usr one"
  exit 77
fi
deb=$(ls "$build"/package-test/*.deb)
suppress=()
maintainer=$(dpkg-deb -f "$deb" Maintainer)
machine_default='^root |<root@|@[^.>]*>$'
if [[ $maintainer =~ $machine_default ]]; then
  echo "NOTE: the maintainer '$maintainer' is this machine's default; its address tags are not checked"
  suppress=(--suppress-tags root-in-contact,bogus-mail-host,bogus-mail-host-in-debian-changelog)
fi
# lintian as root says so on every run.
quiet() { grep -v 'running with root privileges is not recommended' || true; }
# (--show-overrides would count the overridden tags as failures, so the
# overrides are listed by a run of their own.)
status=0
lintian --fail-on error,warning --pedantic --display-info "${suppress[@]}" "$deb" 2>&1 | quiet ||
  status=$?
[ "$status" -eq 0 ] || { echo "lintian failed on $(basename "$deb")"; exit 1; }
echo "$(basename "$deb"): lintian clean; the package's overrides:"
lintian --fail-on none --display-info --show-overrides "${suppress[@]}" "$deb" 2>&1 | quiet | grep '^O: '
