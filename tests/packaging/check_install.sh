#!/bin/sh
# Installs the build into a scratch tree and builds the .deb, then checks what
# a desktop needs of both: the program, a valid desktop entry, the icons, and
# the package's file list and dependencies.
set -eu
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
root="$work/root/usr"
[ -x "$root/bin/vivivodod" ] || fail "no bin/vivivodod"
desktop="$root/share/applications/vivivodod.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
desktop-file-validate "$desktop" || fail "desktop entry rejected"
for key in Type=Application Name=Vivivodod Exec=vivivodod Icon=vivivodod Terminal=false \
           'Categories=Utility;FileTools;'; do
    grep -qx "$key" "$desktop" || fail "desktop entry lacks $key"
done
for size in 32 48 64 128 256; do
    icon="$root/share/icons/hicolor/${size}x${size}/apps/vivivodod.png"
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "icon $icon is not ${size}x${size}: $(file "$icon")"
done

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null) || fail "cpack failed"
deb="$(ls "$work"/deb/*.deb)"
contents="$(dpkg-deb -c "$deb")"
for path in ./usr/bin/vivivodod ./usr/share/applications/vivivodod.desktop \
            ./usr/share/icons/hicolor/32x32/apps/vivivodod.png; do
    echo "$contents" | grep -q " $path\$" || fail "package lacks $path"
done
depends="$(dpkg-deb -f "$deb" Depends)"
for dependency in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 fonts-liberation; do
    echo "$depends" | grep -q "$dependency" || fail "package does not depend on $dependency: $depends"
done
echo "install tree and package OK: $(basename "$deb")"
echo "Depends: $depends"
