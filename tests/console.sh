#!/bin/sh
# console.sh EMULATOR... -- VDUMP: runs the Windows vdump on a console (wine on a terminal of
# its own, made by script(1)) with a shipper whose name holds code page 437's e-acute and box
# lines, and checks that the console shows those characters. Text written to a console as
# UTF-8 bytes would show in the console's code page instead ("CafÃ©").
set -eu
emulator=
while [ "$1" != -- ]; do emulator="$emulator '$1'"; shift; done
vdump=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
# method "Caf\x82 \xC4\xB4", NUL-padded to 51 bytes; then the reals 1.5, 3, 2, 4.
{
  printf 'Caf\202 \304\264'
  head -c 44 /dev/zero
  printf '\000\000\300\077\000\000\100\100\000\000\000\100\000\000\200\100'
} >VARNOOK.SHP
LANG=C.UTF-8 script -qec "LANG=C.UTF-8 $emulator '$vdump' VARNOOK.SHP" /dev/null >shown 2>&1 </dev/null
if grep -q "Caf$(printf '\303\251 \342\224\200\342\224\244')" shown; then
  echo "the console shows the table's characters"
else
  echo "the console shows:"
  cat -v shown
  exit 1
fi
