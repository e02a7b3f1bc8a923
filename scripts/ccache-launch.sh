#!/usr/bin/env bash
# The compiler launcher: ccache. A precompiled header also gets a checksum of what went into it (its
# flags and headers, the checkout's folder taken out) in a .sum file beside it, which ccache hashes
# in place of the header (pch_external_checksum). The .gch itself names the folder it was built in:
# hashed as it is, every unit using it missed the cache in a clone anywhere else.
out='' dep='' prev=''
for arg in "$@"; do
  case $prev in
    -o) out=$arg ;;
    -MF) dep=$arg ;;
  esac
  prev=$arg
done
case $out in
  *.gch) ;;
  *) exec "${PENWICK_CCACHE:-ccache}" "$@" ;;
esac

rm -f "$out.sum"
"${PENWICK_CCACHE:-ccache}" "$@" || exit
[ -n "$dep" ] && [ -f "$dep" ] || exit 0
# Without a checksum ccache hashes the header itself, which is only slower: any doubt leaves none.
set -o pipefail
base=${CCACHE_BASEDIR:-$PWD}
pattern=$(printf '%s' "$base" | sed 's/[][\.*^$|/]/\\&/g')
# The depfile lists every header the precompiled one was made from, after "target:".
mapfile -t headers < <(sed -e 's/\\$//' -e '1s/^[^:]*://' "$dep" | tr -s ' \t' '\n' | sed '/^$/d')
[ "${#headers[@]}" -gt 0 ] || exit 0
# Their text, not a digest of each: CMake's wrapper header names the folder too.
{
  printf '%s\n' "$@"
  for header in "${headers[@]}"; do
    printf '\n%s\n' "$header"
    cat -- "$header"
  done
} | sed "s|$pattern|.|g" | sha256sum > "$out.sum.tmp" && mv "$out.sum.tmp" "$out.sum" || rm -f "$out.sum.tmp"
exit 0
