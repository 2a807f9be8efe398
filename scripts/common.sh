# What the scripts share. Source it; it moves to the top of the checkout.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# need PACKAGE...: installs the Debian packages that are missing. Elsewhere it only says what is needed.
need() {
  if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    echo "This needs your system's counterparts of these Debian packages: $*" >&2
    return
  fi
  local package missing=() sudo=()
  for package in "$@"; do
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  ((EUID == 0)) || sudo=(sudo)
  echo "Installing ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# Prints the program that runs 32-bit x86 programs here, or nothing if the kernel does. Needs the 32-bit C library.
emulator_i386() {
  /lib/ld-linux.so.2 --version &>/dev/null || echo qemu-i386
}

# build PRESET TARGET [CMAKE_OPTION...]: builds into build/PRESET, with the tests unless an option says
# -DBGP_TESTS=OFF. Scripts share a build directory, so each one makes that choice afresh.
build() {
  local options=(-DBGP_TESTS=ON "${@:3}") tests=ON option
  for option in "${options[@]}"; do
    [[ $option != -DBGP_TESTS=* ]] || tests=${option#*=}
  done
  local packages=(g++ cmake ninja-build libboost-dev pkg-config)
  [[ $tests == OFF ]] || packages+=(libgtest-dev libgmock-dev)
  need "${packages[@]}"
  case $1 in
    asan | fuzz) need clang libclang-rt-dev ;;
    i386)
      need g++-multilib googletest
      [[ -z $(emulator_i386) ]] || need qemu-user
      options+=("-DCMAKE_CROSSCOMPILING_EMULATOR=$(emulator_i386)")
      ;;
  esac
  cmake --preset "$1" --log-level=WARNING "${options[@]}" >/dev/null
  cmake --build "build/$1" --target "$2" >&2
}
