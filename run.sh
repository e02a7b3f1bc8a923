#!/usr/bin/env bash
# Installs what is missing, builds, starts the local stand-ins and the application.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh
bash scripts/build.sh

exec bash scripts/start-app.sh "$@"
