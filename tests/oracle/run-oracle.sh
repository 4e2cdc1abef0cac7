#!/usr/bin/env bash
# Makes a set of volumes (cached by its script), then compares the lister's
# listing of each with fls; with --self-test, checks instead that the
# comparison fails on listings spoiled on purpose; with --mft-file, compares
# the listing of each image's $MFT, copied off it, with the image's own.
# Usage: run-oracle.sh [--self-test | --mft-file] VOLUME-SCRIPT VOLUME-DIR ORACLE-LIST LISTER IMAGE...
set -euo pipefail
program=compare_with_fls.py
if [ "$1" = --self-test ]; then
  program=compare_self_test.py
  shift
elif [ "$1" = --mft-file ]; then
  program=compare_mft_file.py
  shift
fi
script=$1 dir=$2 oracle_list=$3 lister=$4
shift 4
bash "$script" "$dir"
exec python3 "$(dirname "$0")/$program" "$oracle_list" "$lister" "$@"
