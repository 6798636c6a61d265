#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks what it holds and
# needs, without installing it; validates the desktop entry and checks that
# the manual page covers every option of vanterra-batch --help, and runs
# lintian, which must report no error.
set -euo pipefail
build=$(realpath "${1:?build tree}")
source=$(realpath "${2:?source tree}")
out="$build/package-check"
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/vanterra_*_amd64.deb)
fail() { echo "FAIL: $*" >&2; exit 1; }

contents=$(dpkg-deb --contents "$deb")
for f in usr/bin/Vanterra usr/bin/vanterra usr/bin/vanterra-batch usr/share/applications/vanterra.desktop \
         usr/share/icons/hicolor/scalable/apps/vanterra.svg usr/share/man/man1/vanterra-batch.1.gz \
         usr/share/man/man1/vanterra.1.gz usr/share/man/man1/Vanterra.1.gz \
         usr/share/doc/vanterra/copyright usr/share/doc/vanterra/changelog.gz; do
  grep -q -E " \./$f( -> .*)?\$" <<<"$contents" || fail "the package lacks /$f"
done
if grep -v -E ' \./usr(/|$)' <<<"$contents" | grep -q .; then fail "files outside /usr"; fi
if [ -f "$build/web-page/web/vanterra.html" ]; then
  page_size=$(awk '$NF == "./usr/share/vanterra/vanterra.html" { print $3 }' <<<"$contents")
  [ -n "$page_size" ] || fail "the package lacks /usr/share/vanterra/vanterra.html"
  [ "$page_size" -lt 1500000 ] || fail "the browser page is $page_size bytes, not under 1.5 MB"
fi

depends=$(dpkg-deb --field "$deb" Depends)
for d in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 fonts-ipafont-gothic qt6-translations-l10n libqt6svg6; do
  tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -q -x -F "$d" || fail "Depends lacks $d: $depends"
done
[ "$(dpkg-deb --field "$deb" Package)" = vanterra ] || fail "package name"
version=$(dpkg-deb --field "$deb" Version)
[ "$("$build/batch/vanterra-batch" --version)" = "vanterra-batch $version" ] || fail "versions differ"

validation=$(desktop-file-validate "$source/packaging/vanterra.desktop" 2>&1) || fail "desktop entry: $validation"
[ -z "$validation" ] || fail "desktop entry: $validation"

# Errors fail, as does lintian not running; the warnings that remain are
# listed in the output.
lintian_status=0
report=$(lintian --no-tag-display-limit "$deb" 2>&1) || lintian_status=$?
[ -n "$report" ] && echo "$report"
grep -q '^E: ' <<<"$report" && fail "lintian reports errors"
((lintian_status == 0)) || fail "lintian exited with status $lintian_status"

page=$(MANWIDTH=200 man -l "$build/packaging/vanterra-batch.1.gz" 2>/dev/null)
options=$("$build/batch/vanterra-batch" --help | grep -o -E '^  -[-a-z]+') || fail "vanterra-batch --help names no option"
for option in $options; do
  grep -q -e "$option" <<<"$page" || fail "the manual page does not describe $option"
done
echo "package $(basename "$deb") holds what it should"
