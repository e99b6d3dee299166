#!/usr/bin/env bash
# Builds the Debian package from a build tree that is already built, and checks what a user
# gets from it: debian_package_test.sh BUILD_DIR VERSION
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$1 version=$2
require_tools dpkg-deb dpkg-shlibdeps dpkg-parsechangelog readelf desktop-file-validate \
    appstreamcli update-mime-database groff lintian

out=$build/tests/debian-package
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" > "$out.log" 2>&1 || { cat "$out.log"; fail "cpack failed"; }
deb=$out/zeko_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb; cpack made: $(ls "$out")"

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zeko ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), project $version"
[ -n "$(field Section)" ] || fail "no Section"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long Description"
# Depends names the package of every library the programs need (computed, so without a
# version here), each with the version dpkg-shlibdeps found.
depends=$(field Depends)
for library in libunrar libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libqt6keychain libicu zlib1g libssl; do
    grep -qE "(^|, )${library}[^ ,]*( \([^)]+\))?(,|$)" <<< "$depends" || fail "Depends lacks $library: $depends"
done
grep -qE "(^|, )libunrar[0-9]+ \(>= [^)]+\)" <<< "$depends" || fail "libunrar without a version: $depends"

# The files, where the standard layout has them; the engine's header and link name stay out.
root=$out/root
dpkg-deb -x "$deb" "$root"
expected=(
    usr/bin/zeko usr/bin/zeko-repair usr/lib/zeko/libzeko.so.1
    usr/share/zeko/Lang/ZEKO_ENU.ini usr/share/zeko/Help/ZEKO_ENU.html
    usr/share/applications/zeko.desktop usr/share/mime/packages/zeko.xml
    usr/share/metainfo/example.quorvane.zeko.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/zeko.svg
    usr/share/man/man1/zeko.1.gz usr/share/man/man1/zeko-repair.1.gz
    usr/share/bash-completion/completions/zeko-repair
    usr/share/doc/zeko/copyright usr/share/doc/zeko/changelog.gz
    usr/share/doc/zeko/examples/damaged-sample.rar
)
for path in "${expected[@]}"; do
    [ -e "$root/$path" ] || fail "the package lacks /$path"
done
listing=$(dpkg-deb -c "$deb")
! grep -qE '\./usr/include/|/libzeko\.so ' <<< "$listing" || fail "the package holds developer files"

# The programs find their library inside the installed tree, not in the build tree.
for program in zeko zeko-repair; do
    runpath=$(readelf -d "$root/usr/bin/$program" | sed -nE 's/.*\((RPATH|RUNPATH)\).*\[(.*)\]/\2/p')
    [ "$runpath" = '$ORIGIN/../lib/zeko' ] || fail "$program searches its library in '$runpath'"
    "$root/usr/bin/$program" --version | grep -qF "${version}" || fail "the packaged $program does not run"
done

# The icon in every size the theme looks up, each as large as its directory says.
for size in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/zeko.png
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $3 * 256 + $4, $7 * 256 + $8}')
    [ "$width $height" = "$size $size" ] || fail "the ${size}x${size} icon is ${width}x${height}"
done

# The desktop entry, the metainfo and the MIME type pass their validators and fit together.
desktop=$root/usr/share/applications/zeko.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=zeko %f' "$desktop" || fail "the entry does not pass the file to zeko"
grep -qx 'Icon=zeko' "$desktop" || fail "the entry's icon is not zeko"
appstreamcli validate --no-net "$root/usr/share/metainfo/example.quorvane.zeko.metainfo.xml" ||
    fail "appstreamcli validate"
mkdir -p "$out/mime/packages"
cp "$root/usr/share/mime/packages/zeko.xml" "$out/mime/packages/"
update-mime-database "$out/mime" > "$out/mime.log" 2>&1 || fail "update-mime-database: $(cat "$out/mime.log")"
grep -qxF 'application/x-rar-volume:*.r[0-9][0-9]' "$out/mime/globs" ||
    fail "old-style volumes are not known by name: $(cat "$out/mime/globs")"
for type in application/vnd.rar application/x-rar-volume; do
    grep -qE "^MimeType=(.*;)?${type};" "$desktop" || fail "the entry does not open $type"
done

# The installed manual pages and the changelog.
for page in "$root"/usr/share/man/man1/*.gz; do
    warnings=$(zcat "$page" | groff -man -ww -z 2>&1) && [ -z "$warnings" ] || fail "$page: $warnings"
done
zcat "$root/usr/share/doc/zeko/changelog.gz" > "$out/changelog"
[ "$(dpkg-parsechangelog -l "$out/changelog" -S Version)" = "$version" ] ||
    fail "the changelog's latest entry is not $version"

# Lintian's errors fail the test; its warnings are shown.
lintian --fail-on error "$deb" 2> /dev/null || fail "lintian finds errors"
echo "$(basename "$deb"): fields, files, programs, icons, desktop entry, metainfo, MIME type, manual pages and lintian checked"
