# Shell functions for the build folders of scripts/test and scripts/demo;
# sourced, not run.

# A build folder remembers the source folder it was configured for, and
# CMake refuses to use it for another ("CMakeCache.txt directory is
# different"); its build files would also build the other tree. When the
# checkout was moved or copied, empty FOLDER so that it is configured
# afresh for SOURCE; the Wine prefixes and the tester's home (wine/, home/)
# do not depend on the sources and stay.
#
#   fresh_if_configured_elsewhere FOLDER SOURCE
fresh_if_configured_elsewhere() {
  local folder=$1 source=$2 configured
  [[ -f $folder/CMakeCache.txt ]] || return 0
  configured=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$folder/CMakeCache.txt")
  [[ -n $configured && $configured -ef $source ]] && return 0
  printf '%s was configured for %s: configuring it afresh for %s\n' \
    "$folder" "${configured:-another source folder}" "$source"
  find "$folder" -mindepth 1 -maxdepth 1 ! -name wine ! -name home \
    -exec rm -rf {} +
}

# Checks the value of --jobs: a whole number from 1 up.
#
#   valid_jobs PROGRAM VALUE
valid_jobs() {
  [[ $2 =~ ^[1-9][0-9]*$ ]] && return 0
  printf '%s: --jobs needs a number of jobs from 1 up, not "%s"\n' "$1" "$2" >&2
  return 1
}
