#!/usr/bin/env bash
# The plug-in in a real DAW: Debian's Ardour 7, headless. For one format (lv2 or vst3), from the
# build tree:
#   1. ardour7-lua creates a session (dummy audio backend, 48 kHz) with a sine at band 13's
#      centre feeding Sonvel, reads what Ardour shows for the fresh insert, sets band 13 to
#      +4.5 dB through Ardour and saves;
#   2. ardour7-export renders the saved session to a 32-bit float WAV;
#   3. ardour7-lua opens the session again, reads what Ardour shows, checks the plug-in's saved
#      state and measures the rendered gain (round_trip_session.lua has the checks).
# Everything Ardour writes stays in a temporary folder that is also its HOME; the folder is
# removed after a pass and kept (and named) after a failure.
#   ardour_round_trip.sh <lv2|vst3> <folder holding Sonvel.lv2> <Sonvel.vst3>
# SONVEL_ARDOUR_EXPORT and SONVEL_ARDOUR_EXPORT_SECONDS replace the exporter and its bound (the
# retry test uses them to stand in an exporter that hangs).
set -uo pipefail

format="$1"
lv2_folder="$2"
vst3_bundle="$3"
here="$(cd "$(dirname "$0")" && pwd)"

# Each step normally takes 1 to 4 s; the bounds only catch a hang (a hung exporter stops
# after "Writing <file>", before any progress).
readonly step_seconds=90
readonly export_seconds="${SONVEL_ARDOUR_EXPORT_SECONDS:-30}"
readonly exporter="${SONVEL_ARDOUR_EXPORT:-ardour7-export}"

for tool in ardour7-lua ardour7-export "$exporter"; do
    if ! command -v "$tool" > /dev/null; then
        echo "FAIL: $tool not found (Debian's ardour package; scripts/setup.sh installs it)"
        exit 1
    fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/sonvel-ardour-$format.XXXXXX")"
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME/.vst3"
# Ardour reads LV2 bundles from LV2_PATH and VST3 bundles from ~/.vst3 (here the temporary one).
export LV2_PATH="$lv2_folder"
ln -s "$vst3_bundle" "$HOME/.vst3/Sonvel.vst3"

session="$work/session"
name="roundtrip"
rendered="$work/rendered.wav"
started=$SECONDS

fail() {
    echo "FAIL: $*"
    echo "Ardour's files and logs are kept in $work"
    exit 1
}

# run_step <log name> <seconds> <command...>: the command's output goes to the log and is
# shown; the exit status is the command's, 124 when it was stopped for taking too long.
run_step() {
    local log="$work/$1.log" seconds="$2"
    shift 2
    timeout --kill-after=10 "$seconds" "$@" > "$log" 2>&1
    local status=$?
    sed "s/^/    /" "$log"
    [ "$status" -eq 137 ] && status=124
    return "$status"
}

# The Lua steps print CHECK lines and end with RESULT ok or RESULT fail.
lua_step() {
    local step="$1"
    shift
    echo "== ardour7-lua: $step"
    run_step "lua-$step" "$step_seconds" ardour7-lua "$here/round_trip_session.lua" "$step" "$format" "$session" "$name" "$@"
    local status=$?
    if [ "$status" -eq 124 ]; then
        fail "Ardour (ardour7-lua, step '$step') did not finish within $step_seconds s"
    fi
    local log="$work/lua-$step.log"
    grep -q "^RESULT " "$log" || fail "ardour7-lua ended (status $status) before the '$step' step's checks were done"
    grep -q "^RESULT ok$" "$log" || fail "the '$step' step's checks failed (CHECK FAIL lines above)"
    [ "$status" -eq 0 ] || fail "ardour7-lua ended with status $status after the '$step' step's checks passed (a crash closing the session or quitting)"
}

case "$format" in
    lv2)
        plugin_id="urn:nimbrel:sonvel"
        ;;
    vst3)
        # Ardour lists a VST3 only once its scanner (a separate program) has indexed it.
        echo "== ardour-vst3-scanner"
        run_step scan "$step_seconds" env LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/Sonvel.vst3"
        status=$?
        [ "$status" -eq 124 ] && fail "Ardour's VST3 scanner did not finish within $step_seconds s"
        [ "$status" -eq 0 ] || fail "Ardour's VST3 scanner could not index $vst3_bundle"
        plugin_id="$(sed -n 's/.*<VST3Info[^>]* uid="\([0-9A-F]*\)".*/\1/p' "$HOME"/.cache/ardour7/vst/*.v3i | head -n 1)"
        [ -n "$plugin_id" ] || fail "Ardour's VST3 scanner indexed no plug-in in $vst3_bundle"
        ;;
    *)
        echo "usage: $0 <lv2|vst3> <LV2 folder> <VST3 bundle>"
        exit 2
        ;;
esac

lua_step create "$plugin_id"

# Ardour's exporter sometimes hangs (with or without this plug-in), and now and then it
# aborts as it tears its export down ("munmap_chunk(): invalid pointer" from
# PortExportChannel's destructor in its main thread, no plug-in code on the stack; about one
# export in 40 here). One hang or crash is retried; a second fails the run and says it was
# Ardour's exporter. Any other failure fails at once.
for attempt in 1 2; do
    echo "== ardour7-export, attempt $attempt"
    rm -f "$rendered"
    run_step "export-$attempt" "$export_seconds" "$exporter" -b float -o "$rendered" "$session" "$name"
    status=$?
    if [ "$status" -eq 124 ]; then
        echo "   Ardour's exporter (ardour7-export) hung: stopped after $export_seconds s"
        [ "$attempt" -eq 2 ] && fail "Ardour's exporter (ardour7-export) hung twice in a row; the fault is Ardour's, not the plug-in's"
        continue
    fi
    if [ "$status" -gt 128 ]; then
        echo "   Ardour's exporter (ardour7-export) crashed (signal $((status - 128)))"
        [ "$attempt" -eq 2 ] && fail "Ardour's exporter (ardour7-export) crashed or hung twice in a row; see export-1.log and export-2.log"
        continue
    fi
    [ "$status" -eq 0 ] && [ -s "$rendered" ] || fail "Ardour's exporter (ardour7-export) failed with status $status"
    break
done

lua_step reload "$rendered"

echo "PASS: $format round trip through Ardour in $((SECONDS - started)) s"
rm -rf "$work"
