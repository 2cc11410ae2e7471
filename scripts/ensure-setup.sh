#!/usr/bin/env bash
# Installs what is missing of scripts/setup.sh's package list, asking for root (sudo) only
# then: when every package is there already, it changes nothing and needs no root.
set -euo pipefail
usage() {
    cat <<'USAGE'
usage: ensure-setup.sh

Checks (as any user) that every package of scripts/setup.sh is installed and says
"set-up: nothing missing" when so; if some are missing, runs scripts/setup.sh as root,
through sudo when not root.

  -h, --help   show this text
USAGE
}
case ${1:-} in
-h | --help) usage; exit 0 ;;
"") ;;
*) echo "ensure-setup: unknown option $1 (try --help)" >&2; exit 1 ;;
esac

setup="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/setup.sh"
if missing=$(bash "$setup" --check); then
    echo "set-up: nothing missing"
    exit 0
fi
echo "$missing" >&2
if [ "$(id -u)" -eq 0 ]; then
    bash "$setup"
elif command -v sudo >/dev/null 2>&1; then
    sudo bash "$setup"
else
    echo "ensure-setup: run scripts/setup.sh as root first" >&2
    exit 1
fi
