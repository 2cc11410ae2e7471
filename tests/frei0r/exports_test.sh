#!/usr/bin/env bash
# The plug-in exports frei0r's entry points and nothing else, so that hosts holding many
# plug-ins in one process never bind one plug-in's symbols to another's.
set -euo pipefail
plugin=${1:?give the plug-in}
exported=$(nm -D --defined-only "$plugin" | awk '{ print $3 }' | sort)
expected=$(printf '%s\n' f0r_construct f0r_deinit f0r_destruct f0r_get_param_info \
    f0r_get_param_value f0r_get_plugin_info f0r_init f0r_set_param_value f0r_update | sort)
if [ "$exported" != "$expected" ]; then
    echo "exports_test: $plugin exports:" >&2
    diff <(echo "$expected") <(echo "$exported") >&2 || true
    exit 1
fi
echo "exports_test: only the frei0r entry points"
