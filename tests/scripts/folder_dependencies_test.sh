#!/usr/bin/env bash
# README.md's Layout table holds true of the code: every include of another folder's file
# is an arrow the table's "uses" column allows, every folder the column names is still
# used, every row uses only the rows above it, every folder with code is in the table, no
# include could mean two files, and outside the module no file includes another folder's
# header by its bare name.
#   folder_dependencies_test.sh SOURCE_ROOT
set -euo pipefail
exec python3 "$(dirname "${BASH_SOURCE[0]}")/folder_dependencies.py" "$1"
