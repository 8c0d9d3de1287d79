# shellcheck shell=bash
# The Debian packages of the two commands (scripts/demo, scripts/test) and
# their install; sourced, not run. The tests' list is the demo's list and
# more, so that the demo needs no package that only the tests install.

# What building the programs and the sample update package takes.
readonly demo_packages=(cmake ninja-build g++ lzma-dev)
# What the tests add: the other generator, the test libraries, the Windows
# compilers and Wine, clang for the fuzz targets, and the tools that the
# tests run.
readonly test_packages=(
  "${demo_packages[@]}" make googletest libbenchmark-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64
  clang libclang-rt-14-dev xdelta3 zip tmux
)

# Installs those of PACKAGE... that are missing, as root: directly when we
# are root, else through sudo.
#
#   install_missing_packages PROGRAM PACKAGE...
install_missing_packages() {
  local program=$1 missing=() package
  shift
  for package; do
    [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null) == "ii "* ]] ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  local -a as_root=()
  if ((EUID != 0)); then
    command -v sudo >/dev/null || {
      printf '%s: need root or sudo to install %s\n' "$program" "${missing[*]}" >&2
      return 1
    }
    as_root=(sudo)
  fi
  printf '\n==> installing %s\n' "${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -q --no-install-recommends "${missing[@]}"
}
