#!/usr/bin/env bash
# The reports of vanterra-batch --report as a browser prints them: headless
# Chromium opens the index and each taxon's page from file:// with no network
# (a network namespace of its own where the machine allows it), prints each to
# PDF on A4, and the PDFs are read back: a taxon's page is one to four sheets
# (the survey and the model, the figures and the criteria, what protection
# would change, the justification and what reproduces it, with the checklist
# of what is held and missing),
# its text is all there to its last section, and its Japanese is set in the
# Gothic face the report names. The sheets are left as PNG in the work
# folder to look at.
#   report_print_check.sh VANTERRA_BATCH CHROMIUM RED_LIST WORK
set -euo pipefail
batch=$1 chromium=$2 list=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "report_print_check: $*" >&2
  exit 1
}

status=0
"$batch" --quiet -j 2 --runs 500 --draws 100 --report "$work/report" -o "$work/table.csv" "$list" 2>"$work/errors.txt" ||
  status=$?
[ "$status" -le 1 ] || fail "vanterra-batch ended with $status: $(cat "$work/errors.txt")"
[ -f "$work/report/index.html" ] || fail "no index.html"

# No network: a namespace with only its own loopback, made as root or as a
# user mapped to root, where the machine allows one; and within it no name
# found and every connection sent to a proxy that is not there.
if unshare --net true 2>/dev/null; then
  offline=(unshare --net)
elif unshare --map-root-user --net true 2>/dev/null; then
  offline=(unshare --map-root-user --net)
else
  offline=()
fi

print() {  # page.html page.pdf
  local url
  url="file://$(realpath "$1")"
  "${offline[@]}" "$chromium" --headless=new --no-sandbox --disable-gpu --no-first-run --no-pdf-header-footer \
    --disable-background-networking --host-resolver-rules='MAP * ~NOTFOUND' --proxy-server=127.0.0.1:9 \
    --proxy-bypass-list='<-loopback>' --user-data-dir="$work/profile" --print-to-pdf="$2" "$url" \
    >"$work/chromium.log" 2>&1 ||
    fail "chromium could not print $1: $(tail -5 "$work/chromium.log")"
  [ -s "$2" ] || fail "chromium printed nothing for $1"
}

print "$work/report/index.html" "$work/index.pdf"
pages=0
while IFS= read -r -d '' page; do
  name=$(basename "$page" .html)
  [ "$name" = index ] && continue
  pdf="$work/$name.pdf"
  print "$page" "$pdf"
  sheets=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
  size=$(pdfinfo "$pdf" | grep '^Page size:')
  grep -qF '(A4)' <<<"$size" || fail "$name: not A4: $size"
  ((sheets >= 1 && sheets <= 4)) || fail "$name: $sheets sheets, not one to four"
  # Compared without white space: the lines break where the sheet's width says.
  text=$(pdftotext "$pdf" - | tr -d ' \n')
  for says in "評価の根拠" "Justification" "基準Bは評価していない" "CriterionBwasnotassessed" "SHA-256" \
    "再現のために" "提出に必要な情報" "Supportinginformation" "乱数の種（シード）0"; do
    grep -qF "$says" <<<"$text" || fail "$name: \"$says\" is not in the printed text"
  done
  pdffonts "$pdf" | grep -q "IPAPGothic" || fail "$name: the Japanese is not in IPA P Gothic: $(pdffonts "$pdf")"
  pdftoppm -r 50 -png "$pdf" "$work/$name"
  pages=$((pages + 1))
done < <(find "$work/report" -maxdepth 1 -name '*.html' -print0 | sort -z)
((pages > 0)) || fail "no taxon's page was written"

# Every assessed row has its page and every failed row its line in the index.
rows=$(($(wc -l <"$work/table.csv") - 1))
((rows == pages)) || fail "$rows rows assessed but $pages pages"
failed=$(grep -v ': warning: ' "$work/errors.txt" | grep -c ': ' || true)
listed=$(grep -c '<tr class="failed">' "$work/report/index.html" || true)
((failed == listed)) || fail "$failed rows failed but the index lists $listed"
pdftoppm -r 50 -png "$work/index.pdf" "$work/index"
echo "report_print_check: $pages pages and the index printed on A4 (PNG in $work)"
