#!/usr/bin/env bash
# Configures (once) and builds the tree in ./build with Ninja and ccache.
set -euo pipefail
cd "$(dirname "$0")/.."

home=${HOME:-~}  # where HOME is unset (a service, env -i), the account's home
export CCACHE_DIR="${CCACHE_DIR:-$home/.cache/penwick-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# PENWICK_DEBUG_INFO (full, lines or none) is taken when the folder is first configured.
if [ ! -f build/build.ninja ]; then
  cmake --preset default ${PENWICK_DEBUG_INFO:+-DPENWICK_DEBUG_INFO=$PENWICK_DEBUG_INFO}
fi
jobs=$(nproc)
# Leave headroom for memory-heavy translation units on small machines.
cmake --build build -j "$jobs"
