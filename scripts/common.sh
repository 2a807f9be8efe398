# What the scripts share. Source it; it moves to the top of the checkout.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# need PACKAGE...: installs the Debian packages that are missing. Elsewhere it only says what is needed; a user who can
# neither install them nor become root is told what to install as root, and the script stops.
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
  if ((EUID != 0)); then
    # Without a terminal sudo cannot ask for a password, and one that refuses the user would only fail later.
    if ! command -v sudo >/dev/null || ! { sudo -n true 2>/dev/null || { [[ -t 0 ]] && sudo -v; }; }; then
      echo "This needs these Debian packages; install them as root: apt-get update && apt-get install ${missing[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  # The package manager's output is kept for when it fails; otherwise it would bury the build's.
  local log=$PWD/build/install.log
  mkdir -p build
  echo "Installing ${missing[*]}" >&2
  if ! { "${sudo[@]}" apt-get update -qq &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; } \
    >"$log" 2>&1; then
    cat "$log" >&2
    echo "Installing ${missing[*]} failed; the output above is in $log" >&2
    exit 1
  fi
}

# Prints the program that runs 32-bit x86 programs here, or nothing if the kernel does. Needs the 32-bit C library.
emulator_i386() {
  /lib/ld-linux.so.2 --version &>/dev/null || echo qemu-i386
}

# build PRESET TARGET [CMAKE_OPTION...]: builds into build/PRESET, with the tests unless an option says
# -DBGP_TESTS=OFF. Scripts share a build directory, so each one makes that choice afresh.
build() {
  local options=(-DBGP_TESTS=ON "${@:3}") tests=ON bench=OFF option
  for option in "${options[@]}"; do
    case $option in
      -DBGP_TESTS=*) tests=${option#*=} ;;
      -DBGP_BENCH=*) bench=${option#*=} ;;
    esac
  done
  # make is for the projects that link the installed package: CMake builds with it when no generator is named.
  local packages=(g++ cmake ninja-build make libboost-dev pkg-config)
  [[ $tests == OFF ]] || packages+=(libgtest-dev libgmock-dev)
  [[ $bench != ON ]] || packages+=(libbenchmark-dev)
  case $1 in
    asan | fuzz) packages+=(clang libclang-rt-dev) ;;
    i386) packages+=(g++-multilib googletest) ;;
  esac
  # Asked for at once, so that a user who has to install them as root is told all of them in one go.
  need "${packages[@]}"
  case $1 in
    i386)
      # Whether the kernel runs them shows only once the 32-bit C library is there.
      [[ -z $(emulator_i386) ]] || need qemu-user
      options+=("-DCMAKE_CROSSCOMPILING_EMULATOR=$(emulator_i386)")
      ;;
  esac
  cmake --preset "$1" --log-level=WARNING "${options[@]}" >/dev/null
  cmake --build "build/$1" --target "$2" >&2
}
