#!/usr/bin/env bash
# The Layout table check itself: on a small tree whose table holds, it passes; each
# case below breaks the tree one way and the check must fail naming that break.
#   folder_dependencies_checker_test.sh CHECK_SCRIPT
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "folder_dependencies_checker_test: $*" >&2
    exit 1
}

# engine/ uses nothing, lib/ uses engine/, tests/ any folder above.
make_tree() {
    local tree=$1
    mkdir -p "$tree/engine" "$tree/lib" "$tree/tests" "$tree/scripts"
    cat >"$tree/README.md" <<'TABLE'
# Fixture
## Layout
| folder | what it holds | uses |
|---|---|---|
| `engine/` | the pass | nothing |
| `lib/` | a library | `engine/` |
| `tests/` | tests | any folder above |
| `scripts/` | scripts | the built programs |
| `docs/` | docs | |

## After the table
| `unlisted/` | not a Layout row | `engine/` |
TABLE
    echo 'target_include_directories(root INTERFACE ${PROJECT_SOURCE_DIR})' >"$tree/CMakeLists.txt"
    echo 'target_include_directories(pass PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})' >"$tree/engine/CMakeLists.txt"
    echo 'target_include_directories(tests_root INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})' >"$tree/tests/CMakeLists.txt"
    echo 'int pass();' >"$tree/engine/pass.h"
    printf '#include "pass.h"\n#include <vector>\nint pass() { return 0; }\n' >"$tree/engine/pass.cpp"
    echo 'int use();' >"$tree/lib/use.h"
    printf '#include "use.h"\n#include <engine/pass.h>\nint use() { return pass(); }\n' >"$tree/lib/use.cpp"
    printf '#include "lib/use.h"\n#include <gtest/gtest.h>\n' >"$tree/tests/use_test.cpp"
}

# name | what breaks the tree (run inside it) | what the check must say ("" = it passes)
cases=(
    'the table holds||passed'
    'a build folder is not the tree|mkdir build && touch build/CMakeCache.txt && echo "#include \"lib/use.h\"" >build/gen.cpp|passed'
    'an arrow the table does not allow|echo "#include \"lib/use.h\"" >>engine/pass.cpp|`engine/` uses `lib/`, which'
    'an arrow by an angle include|echo "#include <lib/use.h>" >>engine/pass.cpp|`engine/` uses `lib/`, which'
    'an arrow the code no longer has|printf "#include \"use.h\"\nint use() { return 0; }\n" >lib/use.cpp|says `lib/` uses `engine/`, but no include of it does'
    'a folder the table lacks|mkdir extra && touch extra/extra.cpp|extra/extra.cpp: code in a folder the Layout table lacks'
    'two headers of one name|cp engine/pass.h lib/pass.h|two headers named pass.h'
    'an include that could mean two files|mkdir tests/engine && touch tests/engine/pass.h && echo "#include \"engine/pass.h\"" >>tests/use_test.cpp|could mean tests/engine/pass.h or engine/pass.h'
    'a bare name of another folder outside the module|echo "#include \"pass.h\"" >>lib/use.cpp|names engine/pass.h by its bare name'
)

for case in "${cases[@]}"; do
    IFS='|' read -r name break_it expected <<<"$case"
    tree="$work/tree"
    rm -rf "$tree"
    make_tree "$tree"
    (cd "$tree" && eval "$break_it") || fail "$name: could not set the case up"
    status=0
    python3 "$check" "$tree" >"$work/out" 2>&1 || status=$?
    if [ "$expected" = passed ]; then
        [ "$status" -eq 0 ] || fail "$name: the check failed: $(cat "$work/out")"
    else
        [ "$status" -ne 0 ] || fail "$name: the check passed"
        grep -qF -- "$expected" "$work/out" || fail "$name: no \"$expected\" in: $(cat "$work/out")"
    fi
done
echo "folder_dependencies_checker_test: passed"
