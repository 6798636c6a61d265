#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the tree is not formatted as
# .clang-format says (clang-format -i on them mends it).
set -euo pipefail
cd "$(dirname "$0")/.."
# A few files a call, on every core; clang-format names each file it would
# change in its report.
files=$(git ls-files '*.cpp' '*.h' | wc -l) || files=0
if ((files == 0)); then  # not a clone, or git failed: nothing would be checked
  echo "check-format: git lists no C++ files to check" >&2
  exit 1
fi
status=0
report=$(git ls-files -z '*.cpp' '*.h' | xargs -0 -r -n 16 -P "$(nproc)" clang-format --dry-run -Werror 2>&1 >/dev/null) ||
  status=$?
unformatted=$(grep -o '^[^:]*:[0-9]*:[0-9]*: error: code should be clang-formatted' <<<"$report" | cut -d: -f1 |
  sort -u | tr '\n' ' ' || true)
if [ -n "$unformatted" ]; then
  echo "check-format: not formatted (run clang-format -i on them): $unformatted" >&2
  exit 1
fi
if ((status != 0)); then  # failed without naming a file: show why
  echo "$report" >&2
  echo "check-format: clang-format failed" >&2
  exit 1
fi
echo "check-format: $files files formatted"
