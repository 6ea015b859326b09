#!/bin/sh
# Installs the build into a scratch tree and builds the .deb, then checks what
# a desktop needs of both: the program, a valid desktop entry, the icons, the
# manual page, the AppStream metainfo, the licence, and the package's file
# list, dependencies and lintian's verdict.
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
for key in Type=Application Name=Vivivodod 'Exec=vivivodod %F' Icon=vivivodod Terminal=false \
           'Categories=Utility;FileTools;'; do
    grep -qx "$key" "$desktop" || fail "desktop entry lacks $key"
done
# Files only: the program is no handler of folders.
! grep -q '^MimeType=.*inode/directory' "$desktop" || fail "desktop entry claims folders"
# KDE's file manager: an action for files, never for folders, that hands them
# over as the desktop entry does.
servicemenu="$root/share/kio/servicemenus/vivivodod-wipe.desktop"
[ -f "$servicemenu" ] || fail "no KDE service menu"
desktop-file-validate "$servicemenu" || fail "service menu rejected"
for key in 'Actions=wipe;' 'X-KDE-ServiceTypes=KonqPopupMenu/Plugin,all/allfiles' NoDisplay=true; do
    grep -qx "$key" "$servicemenu" || fail "service menu lacks $key"
done
action="$(sed -n '/^\[Desktop Action wipe\]$/,/^\[/p' "$servicemenu")"
for key in 'Name=Wipe with Vivivodod' 'Exec=vivivodod %F' Icon=vivivodod; do
    echo "$action" | grep -qx "$key" || fail "service menu action lacks $key"
done
! grep -q 'inode/directory\|all/all\b' "$servicemenu" || fail "service menu offers itself for folders"
# GNOME Files and Nemo: the same action, as Python that compiles and as a
# Nemo action for local files that are no folders.
extension="$root/share/nautilus-python/extensions/vivivodod_nautilus.py"
[ -f "$extension" ] || fail "no GNOME Files extension"
python3 -c 'import sys; compile(open(sys.argv[1]).read(), sys.argv[1], "exec")' "$extension" ||
    fail "the GNOME Files extension does not compile"
grep -q '"Wipe with Vivivodod"' "$extension" || fail "the GNOME Files extension lacks its label"
nemo="$root/share/nemo/actions/vivivodod-wipe.nemo_action"
[ -f "$nemo" ] || fail "no Nemo action"
for key in '[Nemo Action]' 'Name=Wipe with Vivivodod' 'Exec=vivivodod %F' Quote=double Selection=notnone \
           'Extensions=nodirs;' UriScheme=file Icon-Name=vivivodod; do
    grep -qxF "$key" "$nemo" || fail "Nemo action lacks $key"
done
for size in 16 32 48 64 128 256; do
    icon="$root/share/icons/hicolor/${size}x${size}/apps/vivivodod.png"
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "icon $icon is not ${size}x${size}: $(file "$icon")"
done

metainfo="$root/share/metainfo/org.vivivodod.Vivivodod.metainfo.xml"
[ -f "$metainfo" ] || fail "no AppStream metainfo"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.txt" 2>&1 || { cat "$work/appstream.txt"; fail "metainfo rejected"; }
# As a build that publishes the screenshot writes it.
source="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")"
shot="$work/with-screenshot.metainfo.xml"
cmake -DTEMPLATE="$source/packaging/org.vivivodod.Vivivodod.metainfo.xml.in" -DOUTPUT="$shot" -DVERSION=1.0.0 \
      -DSCREENSHOT_URL=https://example.org/vivivodod/screenshot.png -P "$source/packaging/write_metainfo.cmake"
grep -q '<image>https://example.org/vivivodod/screenshot.png</image>' "$shot" || fail "no screenshot in the metainfo"
appstreamcli validate --no-net "$shot" >"$work/appstream.txt" 2>&1 || {
    cat "$work/appstream.txt"
    fail "metainfo with a screenshot rejected"
}

manpage="$root/share/man/man1/vivivodod.1.gz"
[ -f "$manpage" ] || fail "no manual page"
MANWIDTH=80 man --warnings -l "$manpage" >"$work/man.txt" 2>"$work/man-warnings.txt" || fail "man cannot show the page"
[ ! -s "$work/man-warnings.txt" ] || { cat "$work/man-warnings.txt"; fail "the manual page has warnings"; }
for section in NAME SYNOPSIS OPTIONS 'EXIT STATUS'; do
    grep -q "^$section" "$work/man.txt" || fail "the manual page lacks $section"
done
# Alt+A belongs to About, the first button created with that letter (man
# justifies the line: any number of blanks between the names).
grep -Eq 'Delete, +View, +About, +Exit' "$work/man.txt" || fail "the manual page gives Alt+A to another button than About"

doc="$root/share/doc/vivivodod"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
    fail "no machine-readable copyright"
zcat "$doc/changelog.gz" | head -1 | grep -q '^vivivodod (' || fail "no changelog"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null) || fail "cpack failed"
deb="$(ls "$work"/deb/*.deb)"
contents="$(dpkg-deb -c "$deb")"
for path in ./usr/bin/vivivodod ./usr/share/applications/vivivodod.desktop \
            ./usr/share/kio/servicemenus/vivivodod-wipe.desktop \
            ./usr/share/nautilus-python/extensions/vivivodod_nautilus.py \
            ./usr/share/nemo/actions/vivivodod-wipe.nemo_action \
            ./usr/share/icons/hicolor/16x16/apps/vivivodod.png ./usr/share/icons/hicolor/32x32/apps/vivivodod.png \
            ./usr/share/man/man1/vivivodod.1.gz ./usr/share/metainfo/org.vivivodod.Vivivodod.metainfo.xml \
            ./usr/share/doc/vivivodod/copyright ./usr/share/doc/vivivodod/changelog.gz; do
    echo "$contents" | grep -q " $path\$" || fail "package lacks $path"
done
depends="$(dpkg-deb -f "$deb" Depends)"
for dependency in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 fonts-liberation; do
    echo "$depends" | grep -q "$dependency" || fail "package does not depend on $dependency: $depends"
done
recommends="$(dpkg-deb -f "$deb" Recommends)"
[ "$recommends" = xdg-utils ] || fail "package recommends other than xdg-utils: $recommends"
suggests="$(dpkg-deb -f "$deb" Suggests)"
[ "$suggests" = python3-nautilus ] || fail "package suggests other than python3-nautilus: $suggests"
# Errors and warnings fail; informational tags are only shown.
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.txt" 2>&1 || {
    cat "$work/lintian.txt"
    fail "lintian rejects the package"
}
echo "install tree and package OK: $(basename "$deb")"
grep -v 'root privileges' "$work/lintian.txt" || true
echo "Depends: $depends"
