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
  # A compositor, so that dialogs dim the window instead of blacking it out.
  exec xvfb-run -a -s "-screen 0 1920x1080x24" \
    bash -c 'if command -v xcompmgr >/dev/null; then xcompmgr >/dev/null 2>&1 & fi; exec "$0" "$@"' "$APP" "$@"
fi
exec "$APP" "$@"
