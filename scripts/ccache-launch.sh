#!/usr/bin/env bash
# The compiler launcher: ccache. A precompiled header also gets a checksum of what went into it (its
# flags and headers, the checkout's folder taken out) in a .sum file beside it, which ccache hashes
# in place of the header (pch_external_checksum). The .gch itself names the folder it was built in:
# hashed as it is, every unit using it missed the cache in a clone anywhere else.
# A checksum that does not cover every header as the compile read it would serve a stale header to
# every unit (ccache's own check of headers saved during a compile is off): the headers are read
# before and after the compile, and the checksum is written only when every read succeeded and both
# readings agree. Any doubt leaves none, which is only slower: ccache then hashes the header itself.
out='' dep='' prev=''
for arg in "$@"; do
  case $prev in
    -o) out=$arg ;;
    -MF) dep=$arg ;;
  esac
  prev=$arg
done
ccache=${PENWICK_CCACHE:-ccache}
case $out in
  *.gch) ;;
  *) exec "$ccache" "$@" ;;
esac

rm -f "$out.sum"
[ -n "$dep" ] || exec "$ccache" "$@"
set -o pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
base=${CCACHE_BASEDIR:-$PWD}
pattern=$(printf '%s' "$base" | sed 's/[][\.*^$|/]/\\&/g')

# The prerequisites of a depfile's first rule, one a line: "target: header header ...", lines
# continued by a backslash, a space in a path written "\ ", "#" as "\#" and "$" as "$$". Written as
# ccache hands them to the compiler: relative to this folder under the base folder, else absolute.
headers_of() {
  local raw
  mapfile -t raw < <(sed -e ':a' -e '/\\$/{N;s/\\\n/ /;ba' -e '}' -- "$1" |
    sed -n -e '1{s/\\ /\x01/g;s/\\#/#/g;s/\$\$/$/g;s/^[^:]*://;p}' |
    tr -s ' \t' '\n\n' | sed '/^$/d' | tr '\001' ' ')
  [ "${#raw[@]}" -gt 0 ] && realpath -ms --relative-to="$PWD" --relative-base="$base" -- "${raw[@]}"
}

# The checksum of the flags and of the headers' text (not a digest of each: CMake's wrapper header
# names the folder too); fails when a header cannot be read. One process reads them all: hundreds of
# them cost seconds on a busy machine.
checksum() {
  {
    printf '%s\n' "${flags[@]}"
    perl -e 'for (@ARGV) { open(my $f, "<", $_) or exit 1; local $/; defined(my $text = <$f>) or exit 1; print "\n$_\n$text" }' -- "$@"
  } | sed "s|$pattern|.|g" | sha256sum
}
flags=("$@")

# The headers the compile will read, from a pass of the preprocessor with the same flags.
pass=() prev=''
for arg in "$@"; do
  case $prev in
    -o) pass+=(/dev/null) ;;
    -MF) pass+=("$tmp/before.d") ;;
    *) pass+=("$arg") ;;
  esac
  prev=$arg
done
before='' listed=()
if "${pass[@]}" -E 2>/dev/null && mapfile -t listed < <(headers_of "$tmp/before.d") && [ "${#listed[@]}" -gt 0 ]; then
  before=$(checksum "${listed[@]}") || before=''
fi

"$ccache" "$@" || exit
[ -n "$before" ] && [ -f "$dep" ] || exit 0
mapfile -t compiled < <(headers_of "$dep")
[ "$(printf '%s\n' "${compiled[@]}")" = "$(printf '%s\n' "${listed[@]}")" ] || exit 0
after=$(checksum "${compiled[@]}") || exit 0
[ "$after" = "$before" ] || exit 0
printf '%s\n' "$after" >"$out.sum.tmp" && mv "$out.sum.tmp" "$out.sum" || rm -f "$out.sum.tmp"
exit 0
