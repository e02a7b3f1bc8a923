#!/usr/bin/env bash
# Installs what is missing, builds, starts the local stand-ins and the application.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh
bash scripts/build.sh

# The local cloud stand-in runs while the app runs (demo account: demo@penwick.test / Demo1234).
DEVCLOUD_PID=$(bash scripts/start-devcloud.sh) || DEVCLOUD_PID=""
if [ -n "$DEVCLOUD_PID" ]; then
  trap 'kill "$DEVCLOUD_PID" 2>/dev/null || true' EXIT
fi

bash scripts/start-app.sh "$@"
