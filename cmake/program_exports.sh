#!/bin/sh
# program_exports.sh <version script> <library> <object or library>...
# Writes a linker version script that keeps in <library>'s export table only the symbols the
# given objects and libraries take from it: each exported symbol costs a start its name, its
# hash entry and a look-up of every relocation that passes it.
set -eu
out=$1
library=$2
shift 2
defined=$out.defined
wanted=$out.wanted
nm -D --defined-only -P "$library" | awk '{ print $1 }' | sort -u >"$defined"
: >"$wanted"
for file in "$@"; do
  case "$file" in
    *.so | *.so.*) nm -D --undefined-only -P "$file" ;;
    *) nm --undefined-only -P "$file" ;;
  esac | awk '$NF != "" && $1 !~ /:$/ { sub(/@.*/, "", $1); print $1 }' >>"$wanted"
done
{
  echo "{"
  echo "  global:"
  sort -u "$wanted" | comm -12 - "$defined" | sed 's/.*/    &;/'
  echo "  local: *;"
  echo "};"
} >"$out.new"
rm -f "$defined" "$wanted"
mv "$out.new" "$out"
