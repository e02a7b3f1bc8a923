#!/usr/bin/env bash
# The compiler launcher's checksum of a precompiled header (scripts/ccache-launch.sh), run with a
# stand-in compiler: the checksum covers every header as the compile read it, or there is none; and
# it does not name the checkout's folder, so a clone elsewhere hits the cache.
#   bash ccache_launch_test.sh LAUNCHER CASE
# CASE: unreadable (a header before the last cannot be read after the compile), space (a folder with a
# space in it), saved (a header saved during the compile), clone (the same tree in another folder).
set -euo pipefail
launcher=$(realpath "$1") case=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-in compiler. It "compiles" the headers named in $FAKE_HEADERS (one a line, relative to
# the tree) by copying their text into the output, and lists them in the depfile as gcc does (a
# space written "\ "): absolute in a preprocessor pass, relative in the compile, as ccache hands the
# compiler the paths under its base folder. After reading them, a compile (not a preprocessor pass) saves a line into
# $FAKE_SAVE and removes $FAKE_REMOVE, as an editor or a checkout would meanwhile.
cat >"$work/cc" <<'EOF'
#!/usr/bin/env bash
out='' dep='' target='' prev='' only_preprocess=0
for arg; do
  case $prev in -o) out=$arg ;; -MF) dep=$arg ;; -MT) target=$arg ;; esac
  [ "$arg" = -E ] && only_preprocess=1
  prev=$arg
done
mapfile -t headers <"$FAKE_HEADERS"
{
  printf '%s:' "$target"
  for h in "${headers[@]}"; do
    path=../$h
    [ "$only_preprocess" = 1 ] && path=${PWD%/build}/$h
    printf ' \\\n  %s' "${path// /\\ }"
  done
  echo
} >"$dep"
[ "$only_preprocess" = 1 ] && exit 0
for h in "${headers[@]}"; do cat -- "../$h"; done >"$out"
if [ -n "${FAKE_SAVE:-}" ]; then echo '#define SAVED_DURING_THE_COMPILE' >>"../$FAKE_SAVE"; fi
if [ -n "${FAKE_REMOVE:-}" ]; then rm -- "../$FAKE_REMOVE"; fi
exit 0
EOF

# A checkout at $1 with three headers, one in a folder with a space.
make_tree() {
  mkdir -p "$1/include" "$1/sub folder" "$1/build"
  echo '#define A 1' >"$1/include/a.h"
  echo '#define B 1' >"$1/include/b.h"
  echo '#define C 1' >"$1/sub folder/c.h"
}

# Builds the precompiled header of the tree at $1 from the headers that follow; prints its checksum,
# or "none" when the launcher wrote none.
build_pch() {
  local tree=$1
  shift
  printf '%s\n' "$@" >"$work/headers"
  rm -f "$tree/build/pch.gch" "$tree/build/pch.gch.sum"
  (cd "$tree/build" && FAKE_HEADERS=$work/headers CCACHE_BASEDIR=$tree PENWICK_CCACHE=env \
    bash "$launcher" bash "$work/cc" -I"$tree/include" -x c++-header -MD -MT pch.gch -MF pch.gch.d \
    -o pch.gch -c "$tree/pch.cxx")
  [ -f "$tree/build/pch.gch" ] || { echo "FAIL: the launcher did not compile" >&2; exit 1; }
  if [ -f "$tree/build/pch.gch.sum" ]; then cat "$tree/build/pch.gch.sum"; else echo none; fi
}

fail() { echo "FAIL: $*" >&2; exit 1; }

tree=$work/checkout
make_tree "$tree"
case $case in
  unreadable)
    clean=$(build_pch "$tree" include/a.h include/b.h)
    [ "$clean" != none ] || fail "no checksum for a clean compile"
    got=$(FAKE_REMOVE=include/a.h build_pch "$tree" include/a.h include/b.h)
    [ "$got" = none ] || fail "a checksum was written although include/a.h could not be read: $got"
    ;;
  space)
    first=$(build_pch "$tree" "sub folder/c.h" include/a.h)
    [ "$first" != none ] || fail "no checksum for a header in a folder with a space"
    echo '#define C 2' >"$tree/sub folder/c.h"
    second=$(build_pch "$tree" "sub folder/c.h" include/a.h)
    [ "$first" != "$second" ] || fail "the checksum did not change with the text of 'sub folder/c.h'"
    # The same checkout in a folder with a space: the same checksum.
    spaced="$work/check out"
    make_tree "$spaced"
    echo '#define C 2' >"$spaced/sub folder/c.h"
    third=$(build_pch "$spaced" "sub folder/c.h" include/a.h)
    [ "$third" = "$second" ] || fail "in a folder with a space the checksum is $third, not $second"
    ;;
  saved)
    clean=$(build_pch "$tree" include/a.h include/b.h)
    [ "$clean" != none ] || fail "no checksum for a clean compile"
    echo '#define A 1' >"$tree/include/a.h"
    got=$(FAKE_SAVE=include/a.h build_pch "$tree" include/a.h include/b.h)
    # The compile read the text the clean one read: its checksum, or none.
    [ "$got" = none ] || [ "$got" = "$clean" ] || fail "the checksum covers include/a.h as saved after the compile read it"
    ;;
  clone)
    make_tree "$work/elsewhere/clone"
    here=$(build_pch "$tree" include/a.h include/b.h)
    there=$(build_pch "$work/elsewhere/clone" include/a.h include/b.h)
    [ "$here" != none ] || fail "no checksum"
    [ "$here" = "$there" ] || fail "the checksum names the checkout's folder"
    ;;
  *) fail "unknown case $case" ;;
esac
echo "ok: $case"
