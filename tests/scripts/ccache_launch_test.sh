#!/usr/bin/env bash
# The compiler launcher (scripts/ccache-launch.sh). A precompiled header's checksum, with a stand-in
# compiler: it covers every header as the compile read it, or there is none; and it does not name the
# checkout's folder, so a clone elsewhere hits the cache. An ordinary unit, through ccache and gcc: a
# header changed during its compile leaves nothing in the cache that a compile of other text gets.
#   bash ccache_launch_test.sh LAUNCHER CASE
# CASE: unreadable (a header before the last cannot be read after the compile), space (a folder with a
# space in it), saved (a header saved during the compile), restored (a header changed for the
# compile's read and changed back, as a stash and its pop), added (a header that appears between the
# preprocessor pass and the compile), clone (the same tree in another folder), unit-saved and
# unit-restored (an ordinary unit whose header is saved during its compile, or changed and changed
# back), unit-disabled (an ordinary unit with the cache switched off, as a cold build is timed).
set -euo pipefail
# The caller's cache settings (CCACHE_DISABLE on a build machine, a folder or a recache of its own)
# would decide what the cache serves: each case sets the ones it means. File times are compared as
# numbers with a decimal point.
while IFS= read -r name; do unset "$name"; done < <(compgen -e | grep -E '^(CCACHE_|PENWICK_CCACHE$)' || true)
export LC_ALL=C
launcher=$(realpath "$1") case=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-in compiler. It "compiles" the headers named in $FAKE_HEADERS (one a line, relative to
# the tree) by copying their text into the output, and lists them in the depfile as gcc does (a
# space written "\ "): absolute in a preprocessor pass, relative in the compile, as ccache hands the
# compiler the paths under its base folder. A compile (not a preprocessor pass) first creates the
# header $FAKE_ADD, which it also reads, and appends a line to $FAKE_STASH, which it puts back after
# reading; after reading them it saves a line into $FAKE_SAVE and removes $FAKE_REMOVE, as an editor
# or a checkout would meanwhile.
cat >"$work/cc" <<'EOF'
#!/usr/bin/env bash
out='' dep='' target='' prev='' only_preprocess=0
for arg; do
  case $prev in -o) out=$arg ;; -MF) dep=$arg ;; -MT) target=$arg ;; esac
  [ "$arg" = -E ] && only_preprocess=1
  prev=$arg
done
mapfile -t headers <"$FAKE_HEADERS"
if [ "$only_preprocess" = 0 ] && [ -n "${FAKE_ADD:-}" ]; then
  echo '#define ADDED_AFTER_THE_PREPROCESSOR 1' >"../$FAKE_ADD"
  headers=("$FAKE_ADD" "${headers[@]}")
fi
if [ "$only_preprocess" = 0 ] && [ -n "${FAKE_STASH:-}" ]; then
  cp -- "../$FAKE_STASH" "$FAKE_STASH_COPY"
  echo '#define STASHED' >>"../$FAKE_STASH"
fi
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
if [ -n "${FAKE_STASH:-}" ]; then cp -- "$FAKE_STASH_COPY" "../$FAKE_STASH"; fi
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
  (cd "$tree/build" && FAKE_HEADERS=$work/headers FAKE_STASH_COPY=$work/stash CCACHE_BASEDIR=$tree PENWICK_CCACHE=env \
    bash "$launcher" bash "$work/cc" -I"$tree/include" -x c++-header -MD -MT pch.gch -MF pch.gch.d \
    -o pch.gch -c "$tree/pch.cxx")
  [ -f "$tree/build/pch.gch" ] || { echo "FAIL: the launcher did not compile" >&2; exit 1; }
  if [ -f "$tree/build/pch.gch.sum" ]; then cat "$tree/build/pch.gch.sum"; else echo none; fi
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits until the file clock has passed the last change in the folder $1: the launcher trusts no
# header changed in the clock tick it began.
settle() {
  local newest
  newest=$(find "$1" -type f -printf '%C@\n' | sort -g | tail -n 1)
  until touch "$work/probe" && awk -v now="$(stat -c %.9Z "$work/probe")" -v newest="$newest" \
    'BEGIN { exit !(now > newest) }'; do
    sleep 0.01
  done
}

# Compiles the ordinary unit unit/a.c (#include "a.h", marker = MARK) through the launcher and ccache
# into unit/$1.o with the stand-in `cc`: gcc, that with UNIT_DURING=saved saves another MARK into a.h
# after each of its runs (the preprocessor's too, where ccache runs one), and with
# UNIT_DURING=restored compiles with another MARK in a.h and puts the old text back. Prints the
# marker the object holds.
compile_unit() {
  local name=$1
  (cd "$tree/unit" && CCACHE_DIR=$work/cache CCACHE_CONFIGPATH=$work/ccache.conf CCACHE_BASEDIR=$tree \
    PENWICK_CCACHE=ccache bash "$launcher" "$work/bin/cc" -I"$tree/include" -MD -MT "$name.o" -MF "$name.o.d" \
    -o "$name.o" -c "$tree/unit/a.c")
  grep -ao 'marker-[a-z]*' "$tree/unit/$name.o" | head -n 1
}

# Lays out the unit (a.h holding marker-first) and the stand-in `cc`.
unit_setup() {
  command -v ccache >/dev/null && command -v gcc >/dev/null || fail "ccache and gcc are needed"
  mkdir -p "$work/bin" "$work/cache" "$tree/unit"
  : >"$work/ccache.conf"
  cat >"$work/bin/cc" <<'CC'
#!/usr/bin/env bash
header=$(dirname "$PWD")/include/a.h
compile=1
for arg; do [ "$arg" = -E ] && compile=0; done
if [ "${UNIT_DURING:-}" = restored ] && [ "$compile" = 1 ]; then
  cp -- "$header" "$header.kept"
  echo '#define MARK "marker-changed"' >"$header"
fi
gcc "$@" || exit
case ${UNIT_DURING:-} in
  saved) echo '#define MARK "marker-saved"' >"$header" ;;
  restored) if [ "$compile" = 1 ]; then cp -- "$header.kept" "$header"; fi ;;
esac
exit 0
CC
  chmod +x "$work/bin/cc"
  printf '#include "a.h"\nconst char *marker = MARK;\n' >"$tree/unit/a.c"
  echo '#define MARK "marker-first"' >"$tree/include/a.h"
  settle "$tree"
}

unit_case() {
  unit_setup
  local got text left
  got=$(UNIT_DURING=$1 compile_unit during)
  if [ "$1" = restored ] && [ "$got" != marker-changed ]; then fail "the stand-in compiler did not read the changed header"; fi
  # The header as the compile left it, then as it was before: each compiled again gives the object
  # of its own text, never one the cache kept from the disturbed compile.
  left=$(sed -n 's/.*"\(marker-[a-z]*\)".*/\1/p' "$tree/include/a.h")
  for text in "$left" marker-first; do
    echo "#define MARK \"$text\"" >"$tree/include/a.h"
    settle "$tree"
    got=$(compile_unit "after-$text")
    [ "$got" = "$text" ] || fail "the compile of a.h holding $text gave the object of $got"
  done
  # Nothing changed since: the cache serves it.
  compile_unit again >/dev/null
  CCACHE_DIR=$work/cache CCACHE_CONFIGPATH=$work/ccache.conf ccache --print-stats |
    grep -q '^direct_cache_hit[[:space:]]*[1-9]' || fail "an unchanged unit was not served from the cache"
}

tree=$work/checkout
make_tree "$tree"
case $case in
  unreadable)
    settle "$tree"
    clean=$(build_pch "$tree" include/a.h include/b.h)
    [ "$clean" != none ] || fail "no checksum for a clean compile"
    got=$(FAKE_REMOVE=include/a.h build_pch "$tree" include/a.h include/b.h)
    [ "$got" = none ] || fail "a checksum was written although include/a.h could not be read: $got"
    ;;
  space)
    settle "$tree"
    first=$(build_pch "$tree" "sub folder/c.h" include/a.h)
    [ "$first" != none ] || fail "no checksum for a header in a folder with a space"
    echo '#define C 2' >"$tree/sub folder/c.h"
    settle "$tree"
    second=$(build_pch "$tree" "sub folder/c.h" include/a.h)
    [ "$first" != "$second" ] || fail "the checksum did not change with the text of 'sub folder/c.h'"
    # The same checkout in a folder with a space: the same checksum.
    spaced="$work/check out"
    make_tree "$spaced"
    echo '#define C 2' >"$spaced/sub folder/c.h"
    settle "$spaced"
    third=$(build_pch "$spaced" "sub folder/c.h" include/a.h)
    [ "$third" = "$second" ] || fail "in a folder with a space the checksum is $third, not $second"
    ;;
  saved)
    settle "$tree"
    clean=$(build_pch "$tree" include/a.h include/b.h)
    [ "$clean" != none ] || fail "no checksum for a clean compile"
    echo '#define A 1' >"$tree/include/a.h"
    got=$(FAKE_SAVE=include/a.h build_pch "$tree" include/a.h include/b.h)
    # The compile read the text the clean one read: its checksum, or none.
    [ "$got" = none ] || [ "$got" = "$clean" ] || fail "the checksum covers include/a.h as saved after the compile read it"
    ;;
  restored)
    settle "$tree"
    clean=$(build_pch "$tree" include/a.h include/b.h)
    [ "$clean" != none ] || fail "no checksum for a clean compile"
    got=$(FAKE_STASH=include/a.h build_pch "$tree" include/a.h include/b.h)
    grep -q STASHED "$tree/build/pch.gch" || fail "the stand-in compiler did not read the changed header"
    [ "$got" = none ] || fail "a checksum was written although include/a.h changed and changed back during the compile: $got"
    ;;
  added)
    settle "$tree"
    got=$(FAKE_ADD=include/new.h build_pch "$tree" include/a.h include/b.h)
    [ "$got" = none ] || fail "a checksum was written although include/new.h appeared after the preprocessor pass: $got"
    ;;
  unit-saved) unit_case saved ;;
  unit-restored) unit_case restored ;;
  unit-disabled)
    # Switched off, the launcher still compiles every unit from its own text, and the cache keeps
    # nothing.
    unit_setup
    for text in marker-first marker-second marker-first; do
      echo "#define MARK \"$text\"" >"$tree/include/a.h"
      settle "$tree"
      got=$(CCACHE_DISABLE=1 compile_unit "off-$text")
      [ "$got" = "$text" ] || fail "with the cache switched off the compile of a.h holding $text gave the object of $got"
    done
    [ -z "$(find "$work/cache" -type f)" ] || fail "with the cache switched off the cache kept $(find "$work/cache" -type f | head -n 1)"
    ;;
  clone)
    make_tree "$work/elsewhere/clone"
    settle "$work"
    here=$(build_pch "$tree" include/a.h include/b.h)
    there=$(build_pch "$work/elsewhere/clone" include/a.h include/b.h)
    [ "$here" != none ] || fail "no checksum"
    [ "$here" = "$there" ] || fail "the checksum names the checkout's folder"
    ;;
  *) fail "unknown case $case" ;;
esac
echo "ok: $case"
