#!/usr/bin/env bash
# Builds the Debian packages of both programs from a Release tree:
#   dist/orvello_<version>_<arch>.deb    the converter, its configuration and window module
#   dist/brisvane_<version>_<arch>.deb   the item viewer
#
#   scripts/package.sh [BUILD_DIR] [extra cmake options...]    (default: build-package)
#
# Needs dpkg-dev (dpkg-shlibdeps computes the Depends fields) besides the build's
# own packages: bash scripts/install-deps.sh installs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-package}
shift || true

# Debian's hardening flags, as a Debian build passes them (CMake reads CXXFLAGS
# and LDFLAGS; the preprocessor's flags go with the compiler's). No -g: the
# packages hold stripped programs.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
CXXFLAGS=$(printf '%s\n' "$CXXFLAGS" | sed -e 's/\(^\| \)-g\( \|$\)/ /g')
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS

launcher=()
if command -v ccache > /dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

# The install step does not build everything first: only what the packages
# hold is built, by the package_contents target.
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DORV_BENCH=OFF \
  -DORV_GUI=ON -DORV_PACKAGE=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "${launcher[@]}" "$@"
cmake --build "$dir" -j "$(nproc)" --target package_contents
rm -rf "$dir/cpack"
(cd "$dir" && cpack -G DEB -B "$PWD/cpack")

mkdir -p dist
# The packages are build products: keep them out of git.
[ -f dist/.gitignore ] || printf '*\n' > dist/.gitignore
for deb in "$dir"/cpack/*.deb; do
  cp "$deb" dist/
  echo "dist/$(basename "$deb")"
done
