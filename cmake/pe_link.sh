#!/bin/sh
# Linker launcher of the Windows build: runs the link command it is given so
# that the PE header's time stamp is SOURCE_DATE_EPOCH when the environment
# sets it and zero otherwise; by default lld writes the time of the link.
#   pe_link.sh COMPILER ARGS...
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  exec "$@" "-Wl,-Xlink=/timestamp:$SOURCE_DATE_EPOCH"
fi
exec "$@" -Wl,--no-insert-timestamp
