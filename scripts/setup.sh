#!/bin/sh
# Installs the Debian packages the build and the program need (View opens
# files through xdg-utils) and, with --test, what the tests and benchmarks
# need (the locales the lists are drawn in among them),
# then configures and builds into build/: the program alone, or with --test
# the tests and benchmarks too.
# Safe to run again: only missing packages are installed.
set -eu
cd "$(dirname "$0")/.."

packages="build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev fonts-liberation xdg-utils"
tests=OFF
if [ "${1:-}" = "--test" ]; then
    tests=ON
    packages="$packages googletest libgtest-dev libgmock-dev xvfb xauth xdotool \
x11-utils x11-xserver-utils libx11-dev libxfixes-dev imagemagick e2fsprogs btrfs-progs xfsprogs desktop-file-utils dpkg-dev file coreutils \
locales-all qt6-base-private-dev dbus-daemon at-spi2-core python3 python3-pyatspi \
appstream lintian man-db groff-base clang-format weston qt6-wayland"
fi

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing:$missing"
    $sudo apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIVIVODOD_TESTS=$tests
cmake --build build
