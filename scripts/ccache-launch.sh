#!/usr/bin/env bash
# The compiler launcher: ccache. A precompiled header also gets a checksum of what went into it (its
# flags and headers, the checkout's folder taken out) in a .sum file beside it, which ccache hashes
# in place of the header (pch_external_checksum). The .gch itself names the folder it was built in:
# hashed as it is, every unit using it missed the cache in a clone anywhere else.
# A checksum that does not cover every header as the compile read it would serve a stale header to
# every unit: the headers are read before and after the compile, each with its change and
# modification times, and the checksum is written only when every read succeeded, both readings
# agree, and no header changed after the launcher began (a header changed and changed back reads
# the same but has new times). Any doubt leaves none, which is only slower: ccache then hashes the
# header itself.
# Every unit, precompiled header or not: ccache in depend mode hashes the headers the compiler
# names after the compile, and its own check (left on: no include_file_mtime or include_file_ctime
# sloppiness) caches nothing when one of them changed after ccache began. Its preprocessor mode
# hashes the headers before the compile reads them again: a header saved in between was cached
# under the text it no longer had. A fresh clone's headers are older than its build, so it still
# hits. pch_defines and time_macros are what precompiled headers need.
# The caller's negations go: ccache lets whichever of CCACHE_DEPEND and CCACHE_NODEPEND comes later in
# the environment win.
unset CCACHE_NODEPEND CCACHE_NOPCH_EXTSUM
export CCACHE_DEPEND=true CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_PCH_EXTSUM=true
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
# The launcher's start on the clock the file times are taken from.
start=$(perl -MTime::HiRes -e 'printf("%.9f", (Time::HiRes::stat(shift))[10])' -- "$tmp")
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
# names the folder too), and into the file $1 each header's device, inode, size and modification and
# change times, taken from the open header before and after its text. Fails when a header cannot be
# read, changes while it is read, or changed after the launcher began. One process reads them all:
# hundreds of them cost seconds on a busy machine.
checksum() {
  local stamps=$1
  shift
  {
    printf '%s\n' "${flags[@]}"
    perl -MTime::HiRes -e '
      my ($start, $stamps) = (shift, shift);
      open(my $log, ">", $stamps) or exit 1;
      my $stamp = sub {
        my @s = Time::HiRes::stat(shift) or return;
        return (sprintf("%d %d %d %.9f %.9f", @s[0, 1, 7, 9, 10]), @s[9, 10]);
      };
      for (@ARGV) {
        open(my $f, "<", $_) or exit 1;
        my ($first, $mtime, $ctime) = $stamp->($f) or exit 1;
        $mtime < $start && $ctime < $start or exit 1;
        local $/;
        defined(my $text = <$f>) or exit 1;
        (($stamp->($f))[0] // "") eq $first or exit 1;
        print $log "$first $_\n";
        print "\n$_\n$text";
      }
      close($log) or exit 1;' -- "$start" "$stamps" "$@"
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
  before=$(checksum "$tmp/before.stamps" "${listed[@]}") || before=''
fi

"$ccache" "$@" || exit
[ -n "$before" ] && [ -f "$dep" ] || exit 0
mapfile -t compiled < <(headers_of "$dep")
[ "$(printf '%s\n' "${compiled[@]}")" = "$(printf '%s\n' "${listed[@]}")" ] || exit 0
after=$(checksum "$tmp/after.stamps" "${compiled[@]}") || exit 0
[ "$after" = "$before" ] || exit 0
cmp -s "$tmp/before.stamps" "$tmp/after.stamps" || exit 0
printf '%s\n' "$after" >"$out.sum.tmp" && mv "$out.sum.tmp" "$out.sum" || rm -f "$out.sum.tmp"
exit 0
