#!/usr/bin/env bash
# Sets everything up, builds Selvora and starts it on this desktop.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh run
cmake --preset release >/dev/null
cmake --build --preset release

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Selvora is built (build/release/ui/selvora), but there is no desktop here to show it on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  exit 1
fi
exec build/release/ui/selvora
