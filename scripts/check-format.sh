#!/usr/bin/env bash
# Checks that every C and C++ source of the tree is formatted as its
# .clang-format says (the top one, or a folder's own), with Debian's
# clang-format 14: other versions format some lines otherwise. Prints each
# file that is not, then "format: N files checked, N not formatted", and
# exits non-zero when any is not. To format them:
#
#   clang-format -i $(git ls-files '*.cpp' '*.h' '*.c')
set -uo pipefail
cd "$(dirname "$0")/.."

tool=$(command -v clang-format-14 || command -v clang-format) || {
  echo "format: clang-format is not installed (scripts/setup.sh test)"
  exit 1
}
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' '*.c')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print | sort)
fi
unformatted=0
for f in "${files[@]}"; do
  if ! "$tool" --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: $f"
    unformatted=$((unformatted + 1))
  fi
done
echo "format: ${#files[@]} files checked, $unformatted not formatted"
[ "$unformatted" -eq 0 ]
