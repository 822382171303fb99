#!/bin/sh
# program_exports.sh <dynamic list> <module>...
# Writes a linker dynamic list of the symbols the given modules leave undefined, for the program
# that carries the libraries' objects itself: an executable exports nothing a library it links
# does not ask for, and a module opened later finds only what the program exported. Names the
# program does not define (Qt's, the C library's) are passed over by the linker.
set -eu
out=$1
shift
{
  echo "{"
  for module in "$@"; do
    nm -D --undefined-only -P "$module"
  done | awk '$NF != "" && $1 !~ /:$/ { sub(/@.*/, "", $1); print "  " $1 ";" }' | sort -u
  echo "};"
} >"$out.new"
mv "$out.new" "$out"
