#!/usr/bin/env bash
# Installs the Debian packages the build needs (and, with "test", what the tests need; with
# "fuzz", what tools/fuzz.sh needs; with "package", what tools/package.sh and the test of the
# installed packages need), skipping those already there. Run as root on Debian 12.
set -euo pipefail

packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev libfreetype-dev zlib1g-dev
          libvorbis-dev libogg-dev libgl-dev libgl1-mesa-dri
          libsqlite3-dev libpq-dev libsodium-dev libx11-dev)
# The score server's PostgreSQL tests make and start a server of their own with its binaries
# (initdb, pg_ctl); the cluster the package may set up is not used.
# The score server's web pages are drawn by headless Chromium, and its /metrics checked by
# promtool (Debian's prometheus).
if [[ "${1:-}" == "test" ]]; then
  packages+=(googletest libgtest-dev xvfb xauth x11-utils xdotool fonts-dejavu-core postgresql
             chromium prometheus)
  # The real game's sound is recorded from a sound server of the test's own and measured.
  packages+=(pulseaudio pulseaudio-utils sox bc)
fi
# The fuzz targets (tools/fuzz.sh, run by the tests too): clang with its libFuzzer runtime.
if [[ "${1:-}" == "test" || "${1:-}" == "fuzz" ]]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi
# The Debian package build and its checks: lintian, the desktop file, AppStream and
# systemd unit validators, the manual page reader, and strace for the unit's call filter.
if [[ "${1:-}" == "package" ]]; then
  packages+=(debhelper dpkg-dev lintian desktop-file-utils appstream systemd man-db strace
             xvfb xauth x11-utils xdotool)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  # A fresh machine often runs its own upgrades at first boot: wait for the package locks
  # (apt waits for dpkg's; the package lists' lock it does not wait for, so update is tried
  # again) rather than fail.
  wait_lock=(-o DPkg::Lock::Timeout=900)
  for try in $(seq 1 90); do
    apt-get "${wait_lock[@]}" update -qq && break
    ((try < 90)) || exit 1
    echo "deps.sh: apt-get update failed, trying again in 10 s" >&2
    sleep 10
  done
  apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
