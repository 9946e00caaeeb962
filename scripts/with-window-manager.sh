#!/usr/bin/env bash
# Runs a command under openbox on the X display it was given (a private one from xvfb-run -a),
# so that dialogs meet a real window manager: it maps a new window some time after the
# program shows it and decides which window has the keyboard. Without one, Xvfb maps and
# focuses at once, and a dialog that opens without the keys looks fine.
#   scripts/with-window-manager.sh <command> [arguments...]
set -uo pipefail

ready="$(mktemp -u)"
openbox --sm-disable --startup "touch $ready" > /dev/null 2>&1 &
manager=$!

for _ in $(seq 100); do
    [ -e "$ready" ] && break
    sleep 0.1
done

if [ ! -e "$ready" ]; then
    echo "with-window-manager: openbox did not start" >&2
    kill "$manager" 2> /dev/null
    exit 1
fi

rm -f "$ready"
"$@"
status=$?
kill "$manager" 2> /dev/null
wait "$manager" 2> /dev/null
exit $status
