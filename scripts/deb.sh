# shellcheck shell=bash
# Shared by scripts/package and scripts/test-package: builds what the Debian package holds
# and packs it with cpack. Sourced, not run.

# The targets the package installs; the Python module only when the build has it
# (python3-dev, pybind11-dev and python3-numpy were found when it was configured).
deb_targets() {  # deb_targets BUILD
  local targets=(quillon quillon-cli quillon-sim quillon_install_files)
  if deb_has_python "$1"; then
    targets+=(quillon_python)
  fi
  echo "${targets[@]}"
}

deb_has_python() {  # deb_has_python BUILD
  cmake --build "$1" --target help 2>/dev/null | grep -q '^quillon_python:'
}

# The version the build packs, as CMake's project() names it.
deb_version() {  # deb_version BUILD
  sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$1/CPackConfig.cmake"
}

# Builds the package's targets and packs them into OUT; prints the package's path. The
# build's and cpack's output go to LOG_DIR and are shown only when a step fails.
build_deb() {  # build_deb BUILD OUT LOG_DIR
  local build=$1 out=$2 logs=$3
  local targets
  read -r -a targets <<<"$(deb_targets "$build")"
  cmake --build "$build" --target "${targets[@]}" >"$logs/build.log" 2>&1 \
    || { cat "$logs/build.log" >&2; echo "the build failed" >&2; return 1; }
  (cd "$build" && cpack -G DEB -B "$out") >"$logs/cpack.log" 2>&1 \
    || { cat "$logs/cpack.log" >&2; echo "cpack failed" >&2; return 1; }
  local deb
  deb=$out/quillon_$(deb_version "$build")_$(dpkg --print-architecture).deb
  if [[ ! -f $deb ]]; then
    echo "cpack made no $(basename "$deb"):" >&2
    ls "$out" >&2
    return 1
  fi
  echo "$deb"
}
