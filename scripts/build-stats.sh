#!/usr/bin/env bash
# Cold-build figures, to watch as the code grows: the CPU time of a full build with the compiler
# cache off, the lines of C++, and the ten translation units that cost the most CPU time.
# It builds what ./test.sh builds (line tables only, no benchmarks); PENWICK_DEBUG_INFO=full and
# PENWICK_BENCHMARKS=ON measure a developer's build instead.
# Usage: scripts/build-stats.sh [build folder, default build-stats] (the folder is made anew).
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-build-stats}"
rm -rf "$out"
mkdir -p "$out"
times="$PWD/$out/tu-cpu.txt"
: > "$times"

# Each compile runs under /usr/bin/time, which appends "user system output" to the list.
launcher="$PWD/$out/tu-time.sh"
cat > "$launcher" <<LAUNCH
#!/usr/bin/env bash
out=\$(printf '%s\n' "\$@" | grep -A1 -x -- -o | tail -1)
exec /usr/bin/time -a -o "$times" -f "%U %S \$out" "\$@"
LAUNCH
chmod +x "$launcher"

debug="${PENWICK_DEBUG_INFO:-lines}"
benchmarks="${PENWICK_BENCHMARKS:-OFF}"
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPENWICK_DEBUG_INFO="$debug" -DPENWICK_BENCHMARKS="$benchmarks" \
  -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" >/dev/null
/usr/bin/time -o "$out/total.txt" -f "%U %S %e" cmake --build "$out" -j "$(nproc)" >/dev/null

read -r user sys wall < "$out/total.txt"
# The lines of what was built: the benchmarks' only when they were.
skip=()
[ "$benchmarks" = ON ] || skip=(-path tests/bench -prune -o)
lines=$(find src native tools tests "${skip[@]}" \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.c' \) \
  -print0 | xargs -0 cat | wc -l)
cpu=$(echo "$user + $sys" | bc)
echo "cold build: ${cpu} CPU-seconds (${wall} s wall on $(nproc) cores; debug info $debug, benchmarks $benchmarks)"
echo "C++ lines:  ${lines} (src, native, tools, tests)"
echo "per 1,000 lines: $(echo "scale=1; $cpu * 1000 / $lines" | bc) CPU-seconds"
echo "slowest translation units (CPU seconds):"
grep -v '^Command' "$times" | awk '{printf "%8.1f  %s\n", $1 + $2, $3}' | sort -rn | head -10
