#!/usr/bin/env bash
# Makes a set of volumes (cached by its script), then compares the lister's
# listing of each with fls; with --self-test, checks instead that the
# comparison fails on listings spoiled on purpose.
# Usage: run-oracle.sh [--self-test] VOLUME-SCRIPT VOLUME-DIR ORACLE-LIST LISTER IMAGE...
set -euo pipefail
program=compare_with_fls.py
if [ "$1" = --self-test ]; then
  program=compare_self_test.py
  shift
fi
script=$1 dir=$2 oracle_list=$3 lister=$4
shift 4
bash "$script" "$dir"
exec python3 "$(dirname "$0")/$program" "$oracle_list" "$lister" "$@"
