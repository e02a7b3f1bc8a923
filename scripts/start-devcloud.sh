#!/usr/bin/env bash
# Starts the local cloud stand-in (devcloud) on 127.0.0.1 in the background and points the app at
# it through build/bin/config.ini. Prints the server's process id; stop it with `kill <pid>`.
# The port is fixed (DEVCLOUD_PORT, default 18480) because config.ini never overrides a value the
# app has already stored.
set -euo pipefail
cd "$(dirname "$0")/.."

PORT="${DEVCLOUD_PORT:-18480}"
BIN=build/bin
LOG=build/devcloud.log
"$BIN/devcloud" --host 127.0.0.1 --port "$PORT" >"$LOG" 2>&1 &
PID=$!
for _ in $(seq 50); do
  if grep -q "listening" "$LOG" 2>/dev/null; then break; fi
  if ! kill -0 "$PID" 2>/dev/null; then
    echo "devcloud did not start (port $PORT in use?); see $LOG" >&2
    exit 1
  fi
  sleep 0.1
done

# Keep other settings of config.ini; replace only the cloud addresses.
INI="$BIN/config.ini"
touch "$INI"
grep -v -e '^server_api_root=' -e '^server_public_site_root=' -e '^server_content_root=' -e '^server_locale_root=' \
  "$INI" >"$INI.tmp" || true
echo "server_api_root=http://127.0.0.1:$PORT" >>"$INI.tmp"
# The web site the start-up update check asks.
echo "server_public_site_root=http://127.0.0.1:$PORT" >>"$INI.tmp"
# The content storage that serves the intro film.
echo "server_content_root=http://127.0.0.1:$PORT" >>"$INI.tmp"
# The storage of the translation files the app downloads at start and on a change of language.
echo "server_locale_root=http://127.0.0.1:$PORT" >>"$INI.tmp"
# The online help page the Help menu opens.
grep -q '^app_tutorial_help_url=' "$INI.tmp" || echo "app_tutorial_help_url=https://www.penwick.example/help" >>"$INI.tmp"
mv "$INI.tmp" "$INI"
echo "$PID"
