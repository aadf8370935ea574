#!/usr/bin/env bash
# The application title comes from the executable file itself, not from the
# name it was started under (argv[0]): copies of title_probe under several
# file names, each started with a misleading argv[0], must print the title
# their own file name gives.
#
#   title_from_executable.sh PROBE
set -uo pipefail
probe=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/selvora-title-XXXXXX")
trap 'rm -rf "$work"' EXIT

failed=0
# file name | argv[0] it is started with | expected title
while IFS='|' read -r file argv0 expected; do
  cp "$probe" "$work/$file"
  shown=$(cd "$work" && bash -c 'exec -a "$1" "./$2"' _ "$argv0" "$file" 2>/dev/null)
  if [ "$shown" = "$expected" ]; then
    echo "ok: $file started as '$argv0' is titled '$shown'"
  else
    echo "FAIL: $file started as '$argv0' is titled '$shown', expected '$expected'"
    failed=1
  fi
done <<'CASES'
ALLCAPS|other|Allcaps
ALLCAPS|/usr/bin/SELVORA.EXE|Allcaps
SELVORA.EXE|selvora|Selvora
MixedCase.bin|ALLCAPS|Mixedcase
ÜBERSICHT|x|Übersicht
CASES
exit "$failed"
