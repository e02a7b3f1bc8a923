#!/usr/bin/env bash
# Starts the application from the build tree; under Xvfb when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."

APP=build/bin/penwick
# The simulated machines of the driver stand-in: the app reads them from its resource folder.
mkdir -p Resources/cutterlink
[ -f Resources/cutterlink/scenario.json ] || cp native/cutterlink/scenario.json Resources/cutterlink/scenario.json
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Penwick under Xvfb (a free virtual screen)."
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$APP" "$@"
fi
exec "$APP" "$@"
