#!/usr/bin/env bash
# Makes a set of volumes (cached by its script), then compares the lister's
# listing of each with fls.
# Usage: run-oracle.sh VOLUME-SCRIPT VOLUME-DIR ORACLE-LIST LISTER IMAGE...
set -euo pipefail
script=$1 dir=$2 oracle_list=$3 lister=$4
shift 4
bash "$script" "$dir"
exec python3 "$(dirname "$0")/compare_with_fls.py" "$oracle_list" "$lister" "$@"
