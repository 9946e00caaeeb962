#!/usr/bin/env bash
# The round trip's answer to a hanging exporter, with an exporter that hangs a given number of
# times before it runs Ardour's: one hang is retried and the run passes; two fail the run, and
# the message names Ardour's exporter as the cause.
#   exporter_hang_test.sh <folder holding Sonvel.lv2> <Sonvel.vst3>
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/sonvel-ardour-hang.XXXXXX")"
trap 'rm -rf "$work"' EXIT

cat > "$work/hanging-exporter" <<'SCRIPT'
#!/usr/bin/env bash
count_file="$(dirname "$0")/calls"
calls=$(( $(cat "$count_file" 2>/dev/null || echo 0) + 1 ))
echo "$calls" > "$count_file"
if [ "$calls" -le "$HANGS" ]; then
    exec sleep 600
fi
exec ardour7-export "$@"
SCRIPT
chmod +x "$work/hanging-exporter"

failures=0

# run_case <hangs> <pass|fail> <text the output must hold>
run_case() {
    local hangs="$1" outcome="$2" text="$3"
    rm -f "$work/calls"
    HANGS="$hangs" SONVEL_ARDOUR_EXPORT="$work/hanging-exporter" SONVEL_ARDOUR_EXPORT_SECONDS=3 \
        bash "$here/ardour_round_trip.sh" lv2 "$lv2_folder" "$vst3_bundle" > "$work/out" 2>&1
    local status=$?

    if { [ "$outcome" = pass ] && [ "$status" -ne 0 ]; } || { [ "$outcome" = fail ] && [ "$status" -eq 0 ]; }; then
        echo "FAIL: $hangs hang(s): the round trip should $outcome, exit status $status"
        failures=$((failures + 1))
    elif ! grep -qF "$text" "$work/out"; then
        echo "FAIL: $hangs hang(s): the output does not say \"$text\""
        failures=$((failures + 1))
    else
        echo "ok: $hangs hang(s): the round trip ends in a $outcome and says \"$text\""
    fi

    [ "$failures" -eq 0 ] || sed "s/^/    /" "$work/out"
    # A failed round trip keeps its folder for a person to read; not this deliberate one.
    sed -n 's/^Ardour.s files and logs are kept in //p' "$work/out" | xargs -r rm -rf
}

lv2_folder="$1"
vst3_bundle="$2"

run_case 1 pass "Ardour's exporter (ardour7-export) hung: stopped after 3 s"
run_case 2 fail "Ardour's exporter (ardour7-export) hung twice in a row; the fault is Ardour's, not the plug-in's"

[ "$failures" -eq 0 ]
