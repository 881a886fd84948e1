#!/usr/bin/env bash
# Checks that a Windows executable imports only DLLs that every Windows has,
# so it runs with nothing beside it, and no function that starts another
# program: the game must never run whatever cmd.exe the environment finds.
#   check_imports.sh OBJDUMP PROGRAM.exe
set -euo pipefail
objdump=$1 program=$2

# objdump lists each DLL as "DLL Name: X", then one "hint name" line per
# function imported from it.
table=$("$objdump" -p "$program")
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$table")
[ -n "$imports" ] || { echo "FAIL: no imports found in $program"; exit 1; }
functions=$(sed -n '/DLL Name: /,/^[[:space:]]*$/s/^[[:space:]]*[0-9a-f]\{1,\}[[:space:]]\{1,\}[0-9]\{1,\}[[:space:]]\{1,\}\([A-Za-z_][A-Za-z0-9_@]*\)$/\1/p' <<<"$table")
[ -n "$functions" ] || { echo "FAIL: no imported functions found in $program"; exit 1; }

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

# The C runtime's and the system's ways to start a process, narrow and wide.
while read -r function; do
  case $function in
    system | _wsystem | CreateProcess* | WinExec | ShellExecute* | \
      _spawn* | _wspawn* | _exec* | _wexec* | _popen | _wpopen)
      echo "FAIL: $program imports $function, which starts another program"
      status=1 ;;
  esac
done <<<"$functions"
[ "$status" = 0 ] || echo "repro: $objdump -p '$program' | less"
exit $status
