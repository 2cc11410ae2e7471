#!/usr/bin/env bash
# Brings a fresh Debian 12 machine to a working build: the i386 architecture for Wine's
# 32-bit part, then every package below. This list is the only one; ensure-setup.sh and
# --check read it.
set -euo pipefail

packages=(
  cmake ninja-build g++ git
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  googletest libbenchmark-dev libcli11-dev nlohmann-json3-dev jq
  wine wine32:i386 fonts-wine xvfb xauth
  ffmpeg fonts-dejavu-core zip
  pkg-config libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev
  frei0r-plugins-dev gstreamer1.0-plugins-bad gstreamer1.0-tools melt
  libmlt-dev libmlt++-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-libav
  python3-gi gir1.2-gstreamer-1.0
  kdenlive shotcut dbus-daemon dbus-bin xdotool lintian dpkg-dev
  libobs-dev obs-studio
  mate-backgrounds lomiri-wallpapers-20.04 python3-imageio
  slurm-wlm munge
)

usage() {
  cat <<'USAGE'
usage: setup.sh [--check]

Installs the Debian packages this project needs (as root): adds the i386 architecture,
runs apt-get update, installs the packages.

  --check      install nothing: list the packages that are missing, exit 1 if any are
               (needs no root)
  -h, --help   show this text
USAGE
}

missing_packages() {
  local p
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
      echo "$p"
    fi
  done
}

case ${1:-} in
  -h | --help) usage; exit 0 ;;
  --check)
    missing=$(missing_packages)
    if [ -n "$missing" ]; then
      echo "setup: missing packages:" $missing
      exit 1
    fi
    echo "setup: all packages present"
    exit 0
    ;;
  "") ;;
  *) echo "setup: unknown option $1 (try --help)" >&2; exit 1 ;;
esac

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: must run as root (it installs Debian packages)" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq || { echo "setup: apt-get update failed" >&2; exit 1; }
log=$(mktemp)
# Another installer may hold the package lock for a while: wait for it, bounded.
if ! apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
    "${packages[@]}" >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  rm -f "$log"
  echo "setup: apt-get install failed" >&2
  for p in "${packages[@]}"; do
    apt-cache policy "$p" 2>/dev/null | grep -q 'Candidate: (none)' && echo "setup: no candidate for package $p" >&2
  done
  exit 1
fi
rm -f "$log"
echo "setup: done"
