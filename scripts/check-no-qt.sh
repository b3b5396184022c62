#!/usr/bin/env bash
# usage: check-no-qt.sh PROGRAM... — fails when any of the programs loads a Qt library.
# Qt belongs to the desktop shell alone; the engine, the headless player's library, the
# tool and the tests stand without it (ARCHITECTURE.md).
set -uo pipefail
status=0
for program in "$@"; do
  if ! libs=$(ldd "$program" 2>&1); then
    echo "check-no-qt: ldd $program failed: $libs" >&2
    status=1
    continue
  fi
  if qt=$(grep -i 'libQt' <<<"$libs"); then
    echo "check-no-qt: $program links Qt:" >&2
    echo "$qt" >&2
    status=1
  fi
done
exit $status
