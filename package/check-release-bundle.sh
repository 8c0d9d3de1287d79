#!/bin/sh
# Checks a Windows release bundle of an update package:
#
#   check-release-bundle.sh FOLDER ZIP
#
# - FOLDER holds updater.exe, patchcon.exe, DELTAENG.dll, script.txt,
#   Strings.iff, at least one patch file and the web templates below res/;
# - every program and library there imports only libraries that come with
#   Windows, apart from patchcon.exe, which also imports DELTAENG.dll (how
#   it imports it is checked by patchcon's own engine binding check);
# - ZIP holds the folder FOLDER, every file of it with the same bytes, and
#   nothing else.
#
# OBJDUMP names the objdump to use (default: i686-w64-mingw32-objdump).
set -u

if [ $# -ne 2 ]; then
  echo "usage: $0 FOLDER ZIP" >&2
  exit 2
fi
folder=$1
zip=$2
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Libraries of every Windows installation that our programs may use.
system_library() {
  case $(printf '%s' "$1" | tr '[:lower:]' '[:upper:]') in
    KERNEL32.DLL|USER32.DLL|ADVAPI32.DLL|OLE32.DLL|OLEAUT32.DLL|SHELL32.DLL|MSVCRT.DLL)
      return 0 ;;
  esac
  return 1
}

for name in updater.exe patchcon.exe DELTAENG.dll script.txt Strings.iff \
            res/USENGLISH/navigation.html; do
  [ -f "$folder/$name" ] || fail "$folder has no $name"
done
ls "$folder"/*.patch >/dev/null 2>&1 || fail "$folder has no patch file"

for binary in "$folder"/*.exe "$folder"/*.dll; do
  [ -f "$binary" ] || continue
  name=${binary##*/}
  imports=$("$objdump" -p "$binary" | awk '/^[ \t]*DLL Name: / { print $3 }')
  if [ -z "$imports" ]; then
    fail "$name: objdump shows no imports"
    continue
  fi
  foreign=0
  for library in $imports; do
    if system_library "$library"; then
      continue
    elif [ "$name" = patchcon.exe ] && [ "$library" = DELTAENG.dll ]; then
      continue
    fi
    fail "$name imports $library, which Windows does not come with"
    foreign=1
  done
  [ "$foreign" -eq 1 ] || echo "ok: $name imports" $imports
done

unpacked=$(mktemp -d) || exit 1
trap 'rm -rf "$unpacked"' EXIT
bundle=${folder%/}
bundle=${bundle##*/}
zip_path=$(cd "$(dirname "$zip")" && pwd)/$(basename "$zip")
if (cd "$unpacked" && cmake -E tar xf "$zip_path"); then
  if [ "$(ls "$unpacked")" != "$bundle" ]; then
    fail "$zip holds $(ls "$unpacked" | tr '\n' ' ')instead of the folder $bundle"
  elif diff -r "$folder" "$unpacked/$bundle" >&2; then
    echo "ok: $zip holds the folder $bundle as it is"
  else
    fail "$zip differs from $folder"
  fi
else
  fail "$zip cannot be unpacked"
fi

[ "$failures" -eq 0 ]
