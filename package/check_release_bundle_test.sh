#!/bin/sh
# check-release-bundle.sh on packages other than the sample: one with
# another patch and no web templates passes, and one whose patch file and
# folder hold blanks; one whose script names a
# patch that is not there fails, saying which, on a line of one patch or
# of several; one without the engine library beside patchcon fails.
#
#   check_release_bundle_test.sh SAMPLE_BUNDLE CMAKE
#
# The programs and the message file are taken from SAMPLE_BUNDLE.
set -u
bundle=$(cd "$1" && pwd) || exit 1
cmake=$2
check=$(cd "$(dirname "$0")" && pwd)/check-release-bundle.sh
. "$(dirname "$0")/../testing/e2e.sh"

# package NAME SCRIPT: a package folder NAME and its zip NAME.zip.
package() {
  mkdir -p "$sandbox/$1" &&
    cp "$bundle/updater.exe" "$bundle/patchcon.exe" "$bundle/DELTAENG.dll" \
      "$bundle/Strings.iff" "$sandbox/$1/" &&
    cp "$bundle/program.patch" "$sandbox/$1/update.patch" &&
    printf '%s\r\n' "$2" >"$sandbox/$1/script.txt" &&
    (cd "$sandbox" && "$cmake" -E tar cf "$1.zip" --format=zip "$1")
}

package Plain-Update "[readreg] '%%GAME_PATH%%' 'SOFTWARE\\Maker\\Game' 'Path'
[begin]
[exec] 'patchcon update.patch \"%%GAME_PATH%%\"'" || exit 1
sh "$check" "$sandbox/Plain-Update" "$sandbox/Plain-Update.zip" >"$sandbox/out" 2>&1 ||
  fail "a package without web templates and with its own patch is refused:
$(cat "$sandbox/out")"

# Names in double quotes hold blanks: a patch file's and a folder's.
package Quoted-Names "[readreg] '%%GAME_PATH%%' 'SOFTWARE\\Maker\\Game' 'Path'
[begin]
[execorstop] 'patchcon \"my update.patch\" \"C:\\Program Files\\Game\"'" || exit 1
mv "$sandbox/Quoted-Names/update.patch" "$sandbox/Quoted-Names/my update.patch" &&
  (cd "$sandbox" && rm Quoted-Names.zip &&
    "$cmake" -E tar cf Quoted-Names.zip --format=zip Quoted-Names) || exit 1
sh "$check" "$sandbox/Quoted-Names" "$sandbox/Quoted-Names.zip" >"$sandbox/out" 2>&1 ||
  fail "a patch file or folder whose name holds a blank is taken for two:
$(cat "$sandbox/out")"

package Missing-Patch "[exec]
'patchcon other.patch -yes'" || exit 1
if sh "$check" "$sandbox/Missing-Patch" "$sandbox/Missing-Patch.zip" >"$sandbox/out" 2>&1; then
  fail "a package without the patch that its script names passes"
fi
grep -q "^FAIL: .*Missing-Patch has no other.patch, which the script gives patchcon$" \
  "$sandbox/out" || fail "the missing patch is not named:
$(cat "$sandbox/out")"

# refused NAME SCRIPT LINE: the package NAME with SCRIPT (without the file
# that $remove names, when set) fails, with LINE among what it says.
refused() {
  package "$1" "$2" || exit 1
  [ -z "${remove-}" ] || rm "$sandbox/$1/$remove"
  (cd "$sandbox" && rm -f "$1.zip" && "$cmake" -E tar cf "$1.zip" --format=zip "$1")
  if sh "$check" "$sandbox/$1" "$sandbox/$1.zip" >"$sandbox/out" 2>&1; then
    fail "$1 passes"
  fi
  grep -qxF "$3" "$sandbox/out" || fail "$1: \"$3\" is not said:
$(cat "$sandbox/out")"
}

refused Second-Patch-Missing "[readreg] '%%GAME_PATH%%' 'SOFTWARE\\Maker\\Game' 'Path'
[begin]
[execorstop] 'patchcon update.patch more.patch \"%%GAME_PATH%%\"'" \
  "FAIL: $sandbox/Second-Patch-Missing has no more.patch, which the script gives patchcon"
remove=DELTAENG.dll refused No-Engine "[readreg] '%%GAME_PATH%%' 'SOFTWARE\\Maker\\Game' 'Path'
[begin]
[execorstop] 'patchcon update.patch \"%%GAME_PATH%%\"'" \
  "FAIL: $sandbox/No-Engine has patchcon.exe without DELTAENG.dll beside it: patchcon cannot start"

finish "release bundles of other packages: all passed"
