#!/usr/bin/env bash
# Runs the setup as root, through sudo when not root.
set -euo pipefail
setup="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/setup.sh"
if [ "$(id -u)" -eq 0 ]; then
    bash "$setup"
elif command -v sudo >/dev/null 2>&1; then
    sudo bash "$setup"
else
    echo "setup: run scripts/setup.sh as root first" >&2
    exit 1
fi
