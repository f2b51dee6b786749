#!/usr/bin/env bash
# Builds the Debian package in a build folder of its own (only the installed targets), installs it
# with apt-get as CI does, starts the installed application and asks its update mode; then removes
# the package again. Needs root.
# Usage: tests/package/deb_test.sh <source folder> <build folder>
set -euo pipefail
source_dir=$(readlink -f "$1")
build_dir=$2
if [[ $(id -u) -ne 0 ]]; then
  echo "skipped: installing a package needs root" >&2
  exit 77
fi
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVARIN_PACKAGE_KIND=deb >/dev/null
cmake --build "$build_dir" --target tovarin-time tovarin-time-desktop tovarin-time-install-update \
  Tovarin_Time_for_Safari_Extension
rm -rf "$build_dir/packages"
(cd "$build_dir" && cpack -G DEB >/dev/null)
package=$(ls "$build_dir"/packages/tovarin-time_*.deb)
dpkg-deb --contents "$package" | awk '{print $6}' | sort

trap 'DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=300 tovarin-time >/dev/null || true' EXIT
(cd "$(dirname "$package")" && DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=300 "./$(basename "$package")")
test -x /opt/tovarin-time/tovarin-time
test -f /opt/tovarin-time/web-extensions/tovarin-time-page-channel.so
test -f /usr/share/applications/ai.morvik.tovarin.time.desktop
test -f /usr/share/icons/hicolor/128x128/apps/ai.morvik.tovarin.time.png
version=$(/opt/tovarin-time/tovarin-time --version)
[[ $version == "Tovarin Time "* ]] || { echo "unexpected --version: $version" >&2; exit 1; }
echo "$version"
"$source_dir/tests/e2e/lib/private-network.sh" "$source_dir/tests/e2e/run.sh" /opt/tovarin-time/tovarin-time \
  "$source_dir/tests/package/installed.test.mjs"
