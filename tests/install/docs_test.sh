#!/usr/bin/env bash
# The man pages format without a warning, as groff and man read them, each
# names every option its program's --help lists, and the desktop entry
# passes desktop-file-validate.
#   docs_test.sh SOURCE_DIR TAVLO KEBRI
set -uo pipefail
source=$1
status=0
for tool in groff man desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (scripts/deps.sh --test installs it)"; exit 1; }
done
for page in "$source"/docs/man/*.1; do
  warnings=$( {
    groff -ww -z -man "$page"
    groff -ww -z -man -Tutf8 "$page"
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >/dev/null
  } 2>&1)
  if [[ -n $warnings ]]; then
    echo "FAILED: $page:"
    echo "$warnings"
    status=1
  fi
done
for program in "$2" "$3"; do
  page=$source/docs/man/$(basename "$program").1
  for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "${option//-/\\-}" "$page" || { echo "FAILED: $page does not name $option"; status=1; }
  done
done
desktop-file-validate "$source/data/tavlo.desktop" || status=1
exit $status
