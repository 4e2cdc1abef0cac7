#!/usr/bin/env bash
# The lister with one thing of its output spoiled, for the comparison's own
# test. Usage: spoiled-lister.sh LISTER SPOIL ARGS...
#   mode   the first body file line's record type r becomes d
#   time   the si_created of small.txt's JSON line ends in another digit
#   name   the first body file line loses its name's last character
set -euo pipefail
lister=$1 spoil=$2
shift 2
case "$spoil" in
  mode) "$lister" "$@" | sed '0,/|r\/r/s//|r\/d/' ;;
  time) "$lister" "$@" | perl -pe 's/("si_created":"[^"]*)(\d)Z"/$1 . (($2 + 1) % 10) . "Z\""/e if /"name":"small.txt"/' ;;
  name) "$lister" "$@" | sed -E '0,/^0\|([^|]*)[a-z]\|/s//0|\1|/' ;;
esac
