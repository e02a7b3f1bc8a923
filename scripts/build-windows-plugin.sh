#!/usr/bin/env bash
# Cross-builds the host plug-in library for Windows x64 with MinGW-w64, on its own, into
# build-mingw/ (or the folder given), and checks the DLL: one export under its plain C name, the
# Windows functions of the folder lookup imported, and no compiler runtime DLLs needed.
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-build-mingw}"
prefix=x86_64-w64-mingw32
if ! command -v "$prefix-g++" >/dev/null; then
  echo "$prefix-g++ not found: run scripts/install-deps.sh" >&2
  exit 1
fi

launcher=()
if command -v ccache >/dev/null; then
  home=${HOME:-~}  # where HOME is unset (a service, env -i), the account's home
  export CCACHE_DIR="${CCACHE_DIR:-$home/.cache/penwick-ccache}"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S src/quendle_plugin/windows -B "$out" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$out"

dll="$out/bin/quendle_plugin_plugin.dll"
if [ ! -f "$dll" ]; then
  echo "missing $dll" >&2
  exit 1
fi

dump=$("$prefix-objdump" -p "$dll")
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | grep -E '^\s*\[\s*[0-9]+\]' || true)
if [ "$(awk '{print $NF}' <<<"$exports")" != "QuendlePluginCApiRegisterWithRegistrar" ]; then
  echo "unexpected exports of $dll:" >&2
  echo "$exports" >&2
  exit 1
fi
for fn in GetModuleHandleW GetModuleFileNameW PathRemoveFileSpecW WideCharToMultiByte; do
  if ! grep -qE "\s$fn\$" <<<"$dump"; then
    echo "$dll does not import $fn" >&2
    exit 1
  fi
done
imports=$(grep -E '^\s*DLL Name:' <<<"$dump" | awk '{print $3}')
if grep -qiE 'libstdc\+\+|libgcc|libwinpthread' <<<"$imports"; then
  echo "$dll needs compiler runtime DLLs:" >&2
  echo "$imports" >&2
  exit 1
fi
echo "built $dll (imports: $(tr '\n' ' ' <<<"$imports"))"
