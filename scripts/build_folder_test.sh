#!/usr/bin/env bash
# The build folder of a moved or copied checkout is configured afresh; one
# configured for this checkout is kept.
set -u
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=build-folder.sh
source "$scripts/build-folder.sh"

source "$scripts/../testing/e2e.sh"
mkdir -p "$sandbox/checkout" "$sandbox/copy"

# A build folder as CMake leaves it, configured for $2.
lay_build_folder() {
  rm -rf "$1"
  mkdir -p "$1/CMakeFiles" "$1/wine/prefix" "$1/home"
  printf 'CMAKE_GENERATOR:INTERNAL=Ninja\nCMAKE_HOME_DIRECTORY:INTERNAL=%s\n' "$2" \
    >"$1/CMakeCache.txt"
  touch "$1/build.ninja" "$1/wine/prefix/system.reg"
}

for case in "copied:$sandbox/checkout" "moved:$sandbox/gone" "same:$sandbox/copy" \
            "same through a link:$sandbox/link"; do
  what=${case%%:*}
  configured=${case#*:}
  ln -sfn "$sandbox/copy" "$sandbox/link"
  lay_build_folder "$sandbox/copy/build" "$configured"
  said=$(fresh_if_configured_elsewhere "$sandbox/copy/build" "$sandbox/copy")
  [[ -f $sandbox/copy/build/wine/prefix/system.reg && -d $sandbox/copy/build/home ]] ||
    fail "$what: the Wine prefix or the tester's home is gone"
  case $what in
    same*)
      [[ -f $sandbox/copy/build/CMakeCache.txt && -f $sandbox/copy/build/build.ninja &&
         -z $said ]] || fail "$what: the build folder was emptied: $said"
      ;;
    *)
      [[ ! -e $sandbox/copy/build/CMakeCache.txt && ! -e $sandbox/copy/build/build.ninja &&
         ! -e $sandbox/copy/build/CMakeFiles ]] || fail "$what: the old configuration stays"
      [[ $said == "$sandbox/copy/build was configured for $configured: configuring it afresh for $sandbox/copy" ]] ||
        fail "$what: said \"$said\""
      ;;
  esac
done

# A folder never configured is left alone.
mkdir -p "$sandbox/new"
touch "$sandbox/new/keep"
fresh_if_configured_elsewhere "$sandbox/new" "$sandbox/copy"
[[ -f $sandbox/new/keep ]] || fail "a folder without a configuration was emptied"

for jobs in 1 2 16; do
  valid_jobs test "$jobs" 2>/dev/null || fail "--jobs $jobs refused"
done
for jobs in 0 -1 two "" 2x; do
  valid_jobs test "$jobs" 2>/dev/null && fail "--jobs \"$jobs\" taken"
done

finish "build folders: all passed"
