#!/bin/sh
# readonly_vtables.sh <objcopy> <folder> <link command...>
# Runs the program's link over copies of its objects, made in <folder> for the link only, whose
# vtables are marked read-only. In an executable linked at a fixed address, a
# read-only slot that names a shared library's function takes the address of a stub of the
# program's own (one per function, bound at start like any call) where a writable one needs a
# relocation of its own at every start: 45,000 slots point into Qt, at some 600 functions.
# Sound because a virtual function's address is never compared: a pointer to a virtual member
# holds its slot, not its address.
set -eu
objcopy=$1
folder=$2
shift 2
rm -rf "$folder"
mkdir -p "$folder"
n=$#
i=0
while [ "$i" -lt "$n" ]; do
  arg=$1
  shift
  case $arg in
    *.o)
      copy=$folder/$i.o
      "$objcopy" --set-section-flags '.data.rel.ro._ZTV*=alloc,load,readonly,data,contents' "$arg" "$copy"
      arg=$copy
      ;;
  esac
  set -- "$@" "$arg"
  i=$((i + 1))
done
status=0
"$@" || status=$?
rm -rf "$folder"
exit "$status"
