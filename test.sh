#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh
# A new build folder for the tests gets line tables only: full debug information would cost a
# third of the build. A folder already configured keeps its setting.
PENWICK_DEBUG_INFO="${PENWICK_DEBUG_INFO:-lines}" bash scripts/build.sh

export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 300 "$@"
