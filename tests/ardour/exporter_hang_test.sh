#!/usr/bin/env bash
# The round trip's answer to a hanging or crashing exporter, with a stand-in exporter that
# hangs and aborts a given number of times and then ends with status 7 (so this check never
# depends on Ardour's own exporter, which hangs and crashes now and then): one hang or crash
# is retried, and the retry's result is the one that counts; two fail the run, and the
# message names Ardour's exporter.
#   exporter_hang_test.sh <folder holding Sonvel.lv2> <Sonvel.vst3>
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
lv2_folder="$1"
vst3_bundle="$2"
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
if [ "$calls" -le "$((HANGS + CRASHES))" ]; then
    kill -ABRT $$
fi
exit 7
SCRIPT
chmod +x "$work/hanging-exporter"

failures=0

# run_case <hangs> <crashes> <texts the output must hold...>; the stand-in hangs, then
# aborts, then ends with status 7, so the round trip must fail either way.
run_case() {
    local hangs="$1" crashes="$2"
    shift 2
    rm -f "$work/calls"
    HANGS="$hangs" CRASHES="$crashes" SONVEL_ARDOUR_EXPORT="$work/hanging-exporter" SONVEL_ARDOUR_EXPORT_SECONDS=3 \
        bash "$here/ardour_round_trip.sh" lv2 "$lv2_folder" "$vst3_bundle" > "$work/out" 2>&1
    local status=$? ok=1

    if [ "$status" -eq 0 ]; then
        echo "FAIL: $hangs hang(s): the round trip passed with an exporter that never renders"
        ok=0
    fi

    for text in "$@"; do
        if ! grep -qF "$text" "$work/out"; then
            echo "FAIL: $hangs hang(s): the output does not say \"$text\""
            ok=0
        fi
    done

    if [ "$ok" -eq 1 ]; then
        echo "ok: $hangs hang(s): $*"
    else
        failures=$((failures + 1))
        sed "s/^/    /" "$work/out"
    fi

    # A failed round trip keeps its folder for a person to read; not these deliberate ones.
    sed -n 's/^Ardour.s files and logs are kept in //p' "$work/out" | xargs -r rm -rf
}

run_case 1 0 \
    "Ardour's exporter (ardour7-export) hung: stopped after 3 s" \
    "== ardour7-export, attempt 2" \
    "FAIL: Ardour's exporter (ardour7-export) failed with status 7"
run_case 2 0 \
    "FAIL: Ardour's exporter (ardour7-export) hung twice in a row; the fault is Ardour's, not the plug-in's"
run_case 0 1 \
    "Ardour's exporter (ardour7-export) crashed (signal 6)" \
    "== ardour7-export, attempt 2" \
    "FAIL: Ardour's exporter (ardour7-export) failed with status 7"
run_case 1 1 \
    "FAIL: Ardour's exporter (ardour7-export) crashed or hung twice in a row"

[ "$failures" -eq 0 ]
