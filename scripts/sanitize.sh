#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer in ./build-asan and
# runs the whole test suite there. Extra arguments go to ctest (e.g. -L dispatch).
# SANITIZE_JOBS sets the build's parallelism (default: the cores, at most 4: these units are heavy).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

home=${HOME:-~}  # where HOME is unset (a service, env -i), the account's home
export CCACHE_DIR="${CCACHE_DIR:-$home/.cache/penwick-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
cores=$(nproc)
jobs=${SANITIZE_JOBS:-$(( cores < 4 ? cores : 4 ))}

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-asan -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build-asan -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
cd build-asan
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$cores}"
ctest --output-on-failure --timeout 1500 "$@"
