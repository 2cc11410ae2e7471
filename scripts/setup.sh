#!/usr/bin/env bash
# Brings a fresh Debian 12 machine to a working build. Run as root.
# Idempotent: when every package is already installed it only checks and returns.
set -euo pipefail

packages=(
  cmake ninja-build g++ git
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  googletest libbenchmark-dev libpng-dev libcli11-dev
  wine wine32:i386 fonts-wine xvfb xauth x11-apps
  ffmpeg imagemagick zip
  frei0r-plugins-dev gstreamer1.0-plugins-bad gstreamer1.0-tools melt
  python3-gi gir1.2-gstreamer-1.0
  mate-backgrounds
)

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: must run as root (it installs Debian packages)" >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq || { echo "setup: apt-get update failed" >&2; exit 1; }
log=$(mktemp)
if ! apt-get install -y -qq --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  rm -f "$log"
  echo "setup: apt-get install failed for: ${missing[*]}" >&2
  for p in "${missing[@]}"; do
    apt-cache policy "$p" 2>/dev/null | grep -q 'Candidate: (none)' && echo "setup: no candidate for package $p" >&2
  done
  exit 1
fi
rm -f "$log"
echo "setup: done"
