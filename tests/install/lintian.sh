#!/usr/bin/env bash
# Makes the .deb with cpack and runs lintian on it as Debian's own checks would, pedantic
# ones included. Any finding fails, but for those the package overrides on purpose (with the
# reasons in dist/debian/lintian-overrides.in) and the known ones below; a known finding that
# no longer shows up fails too, so that the list stays true.
# Usage: lintian.sh <build folder>
set -euo pipefail
build=$1

# Known findings, as extended regular expressions over "<tag> <context>", and why they stand.
# The project has no e-mail address, and Debian wants one beside the maintainer's name: in
# the Maintainer field and in each changelog entry's closing line. No address is invented.
known=(
    '^malformed-contact Maintainer '
    '^bogus-mail-host-in-debian-changelog .*<> '
)

command -v lintian >/dev/null || { echo "FAIL: lintian (Debian package lintian) is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    echo "FAIL: cpack" >&2
    exit 1
}
deb=$(echo "$work"/*.deb)

# Overridden findings show as O: with their reasons; only the others count.
lintian --pedantic --show-overrides --fail-on none "$deb" >"$work/lintian.log" 2> >(grep -v 'running with root privileges' >&2)
cat "$work/lintian.log"
failures=0
declare -A seen
while IFS= read -r line; do
    finding=${line#*: *: }
    match=
    for pattern in "${known[@]}"; do
        if [[ $finding =~ $pattern ]]; then
            match=$pattern
            seen[$pattern]=1
        fi
    done
    if [ -z "$match" ]; then
        echo "FAIL: a finding neither overridden nor known: $line" >&2
        failures=$((failures + 1))
    fi
done < <(grep -E '^[EWIPX]: ' "$work/lintian.log" || true)
for pattern in "${known[@]}"; do
    if [ -z "${seen[$pattern]:-}" ]; then
        echo "FAIL: the known finding $pattern no longer shows: take it off the list" >&2
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "lintian: nothing beyond the overridden and the known findings"
