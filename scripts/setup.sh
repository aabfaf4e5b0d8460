# Shared by scripts/run and scripts/test: install what is missing, then configure and build
# into build/ at the repository root. Sourced, not run.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"

# Debian 12 packages the build, the tests and the demo need.
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev libqt6svgwidgets6
  libqcustomplot-dev libgl-dev
  python3-dev python3-venv pybind11-dev python3-numpy python3-pytest python3-pandas
  fonts-open-sans
  socat xvfb xauth
  clang-format clang-tidy
  dpkg-dev fakeroot help2man man-db lintian desktop-file-utils appstream
)
command -v npm >/dev/null 2>&1 || PACKAGES+=(nodejs npm)

install_packages() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  if ((${#missing[@]})); then
    if [[ $(id -u) -ne 0 ]]; then
      echo "Missing Debian packages: ${missing[*]}" >&2
      echo "Install them as root with:" >&2
      echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
      exit 1
    fi
    echo "Installing ${missing[*]}"
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

install_icons() {
  # The pinned icon packages; only the glyphs the program uses are compiled in.
  local stamp="$ROOT/node_modules/.package-lock.json"
  if [[ ! -f $stamp || $ROOT/package-lock.json -nt $stamp ]]; then
    (cd "$ROOT" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

# Options the sourcing script wants in the build's cache (scripts/test: warnings are errors).
[[ -v CMAKE_OPTIONS ]] || CMAKE_OPTIONS=()

build() {
  if [[ ! -f $BUILD/build.ninja ]] || ((${#CMAKE_OPTIONS[@]})); then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${CMAKE_OPTIONS[@]}"
  fi
  cmake --build "$BUILD" --parallel "$(nproc)"
}

install_packages
install_icons
build
