#!/bin/sh
# Checks the engine binding of a Windows build of patchcon:
#   check-ordinal-import.sh BUILD_DIR
# Every patchcon.exe below BUILD_DIR/patchcon must import from DELTAENG.dll
# exactly one entry, ordinal 1, without a name; every DELTAENG.dll there must
# export exactly one entry, ordinal 1, without a name, and in a 32-bit build
# that entry must remove its 12 bytes of arguments on return (the Windows
# API calling convention). OBJDUMP names the objdump to use (default:
# i686-w64-mingw32-objdump, for the product build).
set -eu

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build_dir=$1
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
failures=0
checked=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The entries imported from DELTAENG.dll, one line each: "<ordinal> <name>".
engine_imports() {
  "$objdump" -p "$1" | awk '
    /^[ \t]*DLL Name: / { inside = (toupper($3) == "DELTAENG.DLL"); next }
    inside && /Hint\/Ord/ { listing = 1; next }
    inside && listing && NF == 0 { inside = 0; listing = 0; next }
    inside && listing { print $2 + 0, $3 }'
}

# "<entries in the export address table> <entries in the name table>".
engine_exports() {
  "$objdump" -p "$1" | awk '
    /^Ordinal Base/ { base = $3 }
    /Export Address Table[ \t]+[0-9a-fA-F]+$/ && !addresses { addresses = $4 }
    /\[Name Pointer\/Ordinal\] Table[ \t]+[0-9a-fA-F]+$/ { names = $4 }
    END { print base + 0, addresses, names }'
}

# The first return instruction of the entry, e.g. "ret $0xc".
entry_return() {
  base=$("$objdump" -p "$1" | awk '/^ImageBase/ { print $2 }')
  rva=$("$objdump" -p "$1" |
        awk '/base\[ *1\].*Export RVA/ { print $(NF - 2) }')
  start=$(printf '0x%x' $((0x${base:-0} + 0x${rva:-0})))
  "$objdump" -d --start-address="$start" "$1" |
    awk '$0 ~ /\tret/ { sub(/.*\tret[a-z]* */, "ret "); print; exit }'
}

for program in $(find "$build_dir/patchcon" -name patchcon.exe 2>/dev/null); do
  checked=$((checked + 1))
  imports=$(engine_imports "$program")
  if [ "$imports" = "1 <none>" ]; then
    echo "ok: $program imports DELTAENG.dll by ordinal 1 alone"
  else
    fail "$program imports from DELTAENG.dll: '${imports:-nothing}'" \
         "(expected ordinal 1 without a name, and nothing else)"
  fi
done
for engine in $(find "$build_dir/patchcon" -name DELTAENG.dll 2>/dev/null); do
  checked=$((checked + 1))
  set -- $(engine_exports "$engine")
  exports="${1:-?} $((0x${2:-0})) $((0x${3:-0}))"
  if [ "$exports" = "1 1 0" ]; then
    echo "ok: $engine exports ordinal 1 alone, without a name"
  else
    fail "$engine exports (ordinal base, entries, names): $exports" \
         "(expected 1 1 0)"
  fi
  if "$objdump" -f "$engine" | grep -q "file format pei-i386"; then
    return_instruction=$(entry_return "$engine")
    if [ "$return_instruction" = 'ret $0xc' ]; then
      echo "ok: $engine's entry removes its 12 bytes of arguments"
    else
      fail "$engine's entry returns with '$return_instruction'" \
           "(expected ret \$0xc)"
    fi
  fi
done

if [ "$checked" -eq 0 ]; then
  fail "no patchcon.exe or DELTAENG.dll below $build_dir/patchcon"
fi
[ "$failures" -eq 0 ]
