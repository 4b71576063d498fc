#!/usr/bin/env bash
# Makes both packages with cpack from a build and checks what they hold: the archive the
# program's folder with an empty save/ and temp/ and the script for the menu; the Debian
# package the same folder in the system folder, where every user may add clips, with the
# desktop files below /usr and the libraries it needs as dependencies, and a clean-up on
# purge that leaves what users added. Both carry the users' README, and what it links to.
# Usage: packages.sh <build folder> <application id> <system folder> <version> <Debian revision> <icon size>...
set -euo pipefail
build=$1
id=$2
system=$3
version=$4
revision=$5
shift 5
sizes=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    echo "FAIL: cpack" >&2
    exit 1
}
archives=("$work"/*.tar.gz)
debs=("$work"/*.deb)
[ ${#archives[@]} -eq 1 ] && [ -f "${archives[0]}" ] || { ls "$work"; echo "FAIL: no single archive" >&2; exit 1; }
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { ls "$work"; echo "FAIL: no single .deb" >&2; exit 1; }
echo "made $(basename "${archives[0]}") and $(basename "${debs[0]}")"

# Each entry of a listing as "<mode> <path>[ -> <target>]".
entries() {
    awk '{ $2 = ""; $3 = ""; $4 = ""; $5 = ""; print }' | tr -s ' '
}
expect() {
    local listing=$1 pattern=$2
    grep -qxE -- "$pattern" "$listing" || fail "$(basename "$listing" .list) has no entry matching: $pattern"
}
refuse() {
    local listing=$1 pattern=$2
    if grep -qE -- "$pattern" "$listing"; then
        fail "$(basename "$listing" .list) should not hold: $(grep -E -- "$pattern" "$listing" | head -n 1)"
    fi
}
icons() {
    local listing=$1 share=$2
    for size in "${sizes[@]}"; do
        expect "$listing" "-rw-r--r-- $share/icons/hicolor/${size}x$size/apps/$id\.png"
    done
    expect "$listing" "-rw-r--r-- $share/icons/hicolor/scalable/apps/$id\.svg"
}

archive=$work/archive.list
tar -tvzf "${archives[0]}" | entries >"$archive"
top=$(basename "${archives[0]}" .tar.gz)
[[ $top == *-$version-* ]] || fail "the archive's name $top lacks the version $version"
expect "$archive" "-rwxr-xr-x $top/tavrel"
expect "$archive" "-rwxr-xr-x $top/tavrel-makedemo"
expect "$archive" "drwxr-xr-x $top/save/"
expect "$archive" "drwxr-xr-x $top/temp/"
refuse "$archive" " $top/(save|temp)/."
expect "$archive" "-rw-r--r-- $top/README\.md"
expect "$archive" "-rw-r--r-- $top/LICENSE"
expect "$archive" "-rw-r--r-- $top/screenshot\.png"
expect "$archive" "-rwxr-xr-x $top/add-menu-entry"
expect "$archive" "-rw-r--r-- $top/share/applications/$id\.desktop"
icons "$archive" "$top/share"
refuse "$archive" " $top/(bin|usr|share/metainfo)/"

# The README is the users' one: no build instructions, and whatever it links to is there.
tar -xzf "${archives[0]}" -C "$work" "$top/README.md"
readme=$work/$top/README.md
if grep -qE 'scripts/|cpack|cmake' "$readme"; then
    fail "the README in the packages tells how to build: $(grep -m 1 -E 'scripts/|cpack|cmake' "$readme")"
fi
for link in $(grep -oE '\]\([^)#:]+\)' "$readme" | sed 's/^](//; s/)$//'); do
    expect "$archive" "-rw-r--r-- $top/$link"
done
# It tells how to lay the demo clips with the maker both packages carry, and the archive's
# install line names the faces the window is laid out with, which the .deb depends on.
grep -qE "^$system/tavrel-makedemo $system\$" "$readme" || fail "the README lacks the .deb's demo command: $system/tavrel-makedemo $system"
grep -qE '^tavrel-<version>-linux-x86_64/tavrel-makedemo tavrel-<version>-linux-x86_64' "$readme" ||
    fail "the README lacks the archive's demo command"
grep -qE '^sudo apt install .*fonts-liberation2' "$readme" || fail "the README's install line lacks fonts-liberation2"

deb=$work/deb.list
dpkg-deb --contents "${debs[0]}" | entries >"$deb"
expect "$deb" "-rwxr-xr-x \.$system/tavrel"
expect "$deb" "-rwxr-xr-x \.$system/tavrel-makedemo"
expect "$deb" "drwxrwxrwt \.$system/save/"
expect "$deb" "drwxrwxrwt \.$system/temp/"
expect "$deb" "-rw-r--r-- \.$system/README\.md"
expect "$deb" "-rw-r--r-- \.$system/LICENSE"
refuse "$deb" "add-menu-entry"
expect "$deb" "lrwxrwxrwx \./usr/bin/tavrel -> $system/tavrel"
expect "$deb" "-rw-r--r-- \./usr/share/applications/$id\.desktop"
expect "$deb" "-rw-r--r-- \./usr/share/metainfo/$id\.metainfo\.xml"
package=$(dpkg-deb --field "${debs[0]}" Package)
expect "$deb" "-rw-r--r-- \./usr/share/doc/$package/copyright"
expect "$deb" "-rw-r--r-- \./usr/share/doc/$package/changelog\.Debian\.gz"
expect "$deb" "-rw-r--r-- \./usr/share/man/man1/tavrel\.1\.gz"
expect "$deb" "-rw-r--r-- \./usr/share/lintian/overrides/$package"
icons "$deb" "\./usr/share"

depends=$(dpkg-deb --field "${debs[0]}" Depends)
echo "Depends: $depends"
for library in libc6 libjpeg62-turbo libqt6core6 libqt6gui6 libqt6widgets6 libstdc\\+\\+6 fonts-liberation2; do
    grep -qE "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library"
done
[ "$(dpkg-deb --field "${debs[0]}" Version)" = "$version-$revision" ] || fail "the package's version is not $version-$revision"
dpkg-deb --field "${debs[0]}" Package Version Architecture Recommends

# The package's postrm, run on a copy of the system folder: after dpkg has taken its own files
# away, a folder of the library stays while it holds anything, and says so.
dpkg-deb --control "${debs[0]}" "$work/control"
grep -qx "folder=$system" "$work/control/postrm" || fail "postrm does not name its folder as folder=$system"
postrm_case() {
    local name=$1 action=$2 files=$3 remains=$4 says=$5
    local root=$work/postrm/$name output left
    mkdir -p "$root/save" "$root/temp"
    for file in $files; do
        mkdir -p "$root/$(dirname "$file")"
        touch "$root/$file"
    done
    sed "s|^folder=.*|folder=$root|" "$work/control/postrm" >"$work/postrm.sh"
    output=$(sh "$work/postrm.sh" "$action" 2>&1) || fail "postrm $action ($name) failed: $output"
    left=
    if [ -d "$root" ]; then
        left=$(cd "$work/postrm" && find "$name" -mindepth 1 | sort | tr '\n' ' ')
    fi
    [ "$left" = "$remains" ] || fail "postrm $action ($name) left '$left', expected '$remains'"
    if [ -n "$says" ]; then
        grep -qF -- "$says" <<<"$output" || fail "postrm $action ($name) does not say '$says': $output"
    else
        [ -z "$output" ] || fail "postrm $action ($name) says: $output"
    fi
}
postrm_case purge-empty purge "" "" ""
postrm_case purge-with-clip purge "save/run3/picture0.jpg" \
    "purge-with-clip/save purge-with-clip/save/run3 purge-with-clip/save/run3/picture0.jpg " \
    "$work/postrm/purge-with-clip/save stays"
postrm_case purge-with-frame purge "temp/picture0.jpg" \
    "purge-with-frame/temp purge-with-frame/temp/picture0.jpg " "$work/postrm/purge-with-frame/temp stays"
postrm_case remove-with-clip remove "save/run3/picture0.jpg" \
    "remove-with-clip/save remove-with-clip/save/run3 remove-with-clip/save/run3/picture0.jpg remove-with-clip/temp " \
    "purging the package takes it away once it is empty"
postrm_case upgrade upgrade "" "upgrade/save upgrade/temp " ""

[ "$failures" -eq 0 ] || exit 1
echo "both packages hold what they should"
