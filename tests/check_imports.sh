#!/usr/bin/env bash
# Checks that a Windows executable imports only DLLs that every Windows has,
# so it runs with nothing beside it.
#   check_imports.sh OBJDUMP PROGRAM.exe
set -euo pipefail
objdump=$1 program=$2

imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "FAIL: no imports found in $program"; exit 1; }

status=0
while read -r dll; do
  case ${dll,,} in
    kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll | advapi32.dll | user32.dll)
      echo "system: $dll" ;;
    *)
      echo "FAIL: $program needs $dll, which Windows does not ship"
      status=1 ;;
  esac
done <<<"$imports"
exit $status
