#!/bin/sh
# Fails when a builtin implementation of a unit that is built still links its weak
# "not implemented yet" fallback (a definition whose signature drifted from the table's).
# Usage: no_fallbacks.sh ZEL_BINARY UNIT...
zel=$1
shift
status=0
for unit in "$@"; do
  if nm -C "$zel" | grep -E " [Ww] zel::$unit::_[A-Za-z0-9]+_"; then
    echo "unit $unit links fallbacks above" >&2
    status=1
  fi
done
exit $status
