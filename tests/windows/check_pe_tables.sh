#!/bin/sh
# Reads the DLL's export and import lists with objdump, as a user would check
# them: exactly ImportTable and Linkage exported, and imports only from the
# Windows system DLLs the module relies on.
# Usage: check_pe_tables.sh OBJDUMP DLL
set -eu
objdump=$1
dll=$2

tables=$("$objdump" -p "$dll")

exports=$(printf '%s\n' "$tables" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')
imports=$(printf '%s\n' "$tables" | sed -n 's/^[[:space:]]*DLL Name: //p')

echo "exports:" $exports
echo "imports:" $imports

status=0
if [ "$exports" != "$(printf 'ImportTable\nLinkage')" ]; then
    echo "FAIL: the exports must be exactly ImportTable and Linkage" >&2
    status=1
fi
if [ -z "$imports" ]; then
    echo "FAIL: no import list found" >&2
    status=1
fi
for name in $imports; do
    case $(printf '%s' "$name" | tr '[:upper:]' '[:lower:]') in
        kernel32.dll | user32.dll | msvcrt.dll) ;;
        *) echo "FAIL: imports from $name, which is not a Windows system DLL" >&2; status=1 ;;
    esac
done
exit $status
