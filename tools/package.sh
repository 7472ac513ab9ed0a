#!/usr/bin/env bash
# Builds the Debian packages vornic (the game, its data, vornic-tool) and vornic-scored (the
# score server with its service unit) the Debian way, from debian/ with debhelper and the
# project's CMake build, in a clean copy of the sources (nothing of build/ is reused).
# Installs what it needs, checks the packages with lintian (errors fail), and leaves the
# .deb files in dist/. DEB_BUILD_OPTIONS passes through (tools/test.sh uses nocheck).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh package

version=$(dpkg-parsechangelog -S Version)
work=$(mktemp -d /tmp/vornic-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
src=$work/vornic-$version
mkdir "$src"
tar --exclude='./build*' --exclude=./dist --exclude=./.git -cf - . | tar -xf - -C "$src"

export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} parallel=$(nproc) noddebs"
(cd "$src" && dpkg-buildpackage -b -us -uc)

rm -rf dist
mkdir dist
mv "$work"/*.deb dist/
lintian --fail-on error --display-info dist/*.deb
ls -l dist/
