#!/usr/bin/env bash
# Builds the benchmarks (./test.sh does not) and runs one, or lists them.
# Usage: scripts/bench.sh            builds them all and lists them
#        scripts/bench.sh NAME [ARGS] builds and runs build/tests/bench/bench_NAME
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
home=${HOME:-~}  # where HOME is unset (a service, env -i), the account's home
export CCACHE_DIR="${CCACHE_DIR:-$home/.cache/penwick-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
[ -f build/build.ninja ] || cmake --preset default

if [ $# -eq 0 ]; then
  cmake --build build -j "$(nproc)" --target benchmarks
  find build/tests/bench -maxdepth 1 -type f -executable -name 'bench_*' -printf '%f\n' | sed 's/^bench_//' | sort
  exit 0
fi
name="${1#bench_}"
shift
cmake --build build -j "$(nproc)" --target "bench_$name"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
exec "build/tests/bench/bench_$name" "$@"
