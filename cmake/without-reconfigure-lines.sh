#!/usr/bin/env bash
# Runs a build command and shows its output but for the lines CMake writes
# when the build configures its tree again (a sub-build's, after a source
# change): a quiet configure stays quiet. Ends as the command ends.
#   without-reconfigure-lines.sh COMMAND [ARGUMENT...]
set -o pipefail
"$@" | { grep --line-buffered -v -E \
  '^(-- (Configuring|Generating) done( \([0-9.]+s\))?|-- Build files have been written to: .*|\[[0-9]+/[0-9]+\] Re-running CMake\.\.\.)$' ||
  true; }
