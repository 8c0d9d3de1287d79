#!/bin/sh
# Checks a Windows release bundle of any update package:
#
#   check-release-bundle.sh FOLDER ZIP
#
# - FOLDER holds updater.exe, script.txt and Strings.iff; patchcon.exe,
#   DELTAENG.dll and each patch file that the script runs patchcon with
#   ([exec] or [execorstop] 'patchcon FILE... FOLDER'), when it runs
#   patchcon; the engine library beside every patchcon that it holds
#   (DELTAENG.dll beside patchcon.exe, libDELTAENG.so beside the Linux
#   patchcon), without which patchcon cannot start; and the web templates
#   below res/ when the script places them ([patchweb]);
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

for name in updater.exe script.txt Strings.iff; do
  [ -f "$folder/$name" ] || fail "$folder has no $name"
done
# The script's commands, one a line: [name], a tab and the first argument,
# the name in lower case; the argument may stand on the lines after the
# name. Tabs inside the argument become form feeds, so that the tab
# alone separates the two.
commands=$(tr -d '\r' <"$folder/script.txt" 2>/dev/null | awk '
  { text = text $0 "\n" }
  END {
    while (match(text, /\[[^]]*\]/)) {
      name = tolower(substr(text, RSTART + 1, RLENGTH - 2))
      text = substr(text, RSTART + RLENGTH)
      rest = text
      sub(/\[.*/, "", rest)
      argument = ""
      if (rest ~ /\047[^\047]*\047/) {
        sub(/^[^\047]*\047/, "", rest)
        sub(/\047.*/, "", rest)
        argument = rest
      }
      gsub(/\n/, " ", argument)
      gsub(/\t/, "\f", argument)
      print name "\t" argument
    }
  }')
# The patch files of patchcon's command lines, one a line. updater ends the
# program's name at the first blank; patchcon's own words end at blanks or
# tabs outside double quotes. One name is the patch file; of several, the
# last is the folder.
patches=$(printf '%s\n' "$commands" | awk -F '\t' '
  $1 == "exec" || $1 == "execorstop" {
    line = $2
    blank = index(line, " ")
    program = tolower(blank ? substr(line, 1, blank - 1) : line)
    if (program != "patchcon" && program != "patchcon.exe") next
    line = blank ? substr(line, blank + 1) : ""
    gsub(/\f/, "\t", line)
    names = 0
    word = ""; in_word = 0; quoted = 0
    for (i = 1; i <= length(line) + 1; i++) {
      c = i <= length(line) ? substr(line, i, 1) : " "
      if (c == "\"") { quoted = !quoted; in_word = 1; continue }
      if (!quoted && (c == " " || c == "\t")) {
        if (in_word && word !~ /^-/) name[++names] = word
        word = ""; in_word = 0
        continue
      }
      word = word c; in_word = 1
    }
    if (names == 0) print "patch"
    for (i = 1; i <= (names > 1 ? names - 1 : names); i++) print name[i]
  }')
if [ -n "$patches" ]; then
  for name in patchcon.exe DELTAENG.dll; do
    [ -f "$folder/$name" ] || fail "$folder has no $name, and the script runs patchcon"
  done
  while IFS= read -r patch; do
    [ -f "$folder/$(printf '%s' "$patch" | tr '\\' /)" ] ||
      fail "$folder has no $patch, which the script gives patchcon"
  done <<EOF
$patches
EOF
fi
# patchcon loads its engine library from its own folder when it starts.
if [ -f "$folder/patchcon.exe" ] && [ ! -f "$folder/DELTAENG.dll" ]; then
  fail "$folder has patchcon.exe without DELTAENG.dll beside it: patchcon cannot start"
fi
if [ -f "$folder/patchcon" ] && [ ! -f "$folder/libDELTAENG.so" ]; then
  fail "$folder has patchcon without libDELTAENG.so beside it: patchcon cannot start"
fi
if printf '%s\n' "$commands" | grep -q '^patchweb'; then
  [ -d "$folder/res" ] || fail "$folder has no res/, and the script places web templates"
fi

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
