#!/usr/bin/env bash
# The PipeWire export on a real PipeWire (Debian's 0.3.65), headless:
#   1. the probe writes the exported fragments of a linked and a per-ear curve and a stepped
#      sine (a tone at each band centre in turn);
#   2. the fragments go where a user puts them (~/.config/pipewire/pipewire.conf.d/, HOME
#      being a temporary folder), beside a minimal daemon configuration: a dummy driver, a
#      null sink at 48 kHz, and the access module, without which clients hang;
#   3. the daemon starts and loads them, WirePlumber (under dbus-run-session: without a
#      session manager no node gets ports) links the nodes;
#   4. for each curve, pw-record records the null sink while pw-cat plays the steps into the
#      curve's virtual sink;
#   5. the probe measures each channel at every band centre against the plug-in's own
#      equaliser plus the preamp (within 0.1 dB), and for the per-ear curve that the ears
#      swapped would fail;
#   6. EasyEffects 7.0.0 loads each exported preset through its own loader, headless, and
#      every band read back from its GSettings must be the exported value.
# Every process runs in its own session and is ended by its id; every wait is bounded. The
# temporary folder (also the private XDG_RUNTIME_DIR) is removed after a pass and kept (and
# named) after a failure.
#   pipewire_round_trip.sh <sonvel_pipewire_probe>
set -uo pipefail

probe="$1"
here="$(cd "$(dirname "$0")" && pwd)"
readonly start_seconds=20
readonly play_seconds=60

for tool in pipewire wireplumber pw-cat pw-record pw-link dbus-run-session easyeffects gsettings gdbus xvfb-run; do
    if ! command -v "$tool" > /dev/null; then
        echo "FAIL: $tool not found (Debian's pipewire, pipewire-bin, wireplumber, dbus-daemon, easyeffects, libglib2.0-bin and xvfb packages; scripts/setup.sh installs them)"
        exit 1
    fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/sonvel-pipewire.XXXXXX")"
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share" XDG_STATE_HOME="$HOME/.local/state"
export XDG_RUNTIME_DIR="$work/runtime"
export PIPEWIRE_RUNTIME_DIR="$XDG_RUNTIME_DIR"
unset PIPEWIRE_REMOTE PIPEWIRE_CONFIG_DIR DBUS_SESSION_BUS_ADDRESS
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d" "$XDG_STATE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

pids=()
passed=0

cleanup() {
    # Each process leads its own session, so its id is also its group's: ending the group ends
    # what it started (dbus-run-session's bus, WirePlumber) and nothing else.
    local pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid="${pids[$i]}"
        kill -TERM -- "-$pid" 2> /dev/null
    done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do
            kill -0 "$pid" 2> /dev/null || break
            sleep 0.1
        done
        kill -KILL -- "-$pid" 2> /dev/null
    done
    if [ "$passed" -eq 1 ]; then
        rm -rf "$work"
    else
        echo "PipeWire's files and logs are kept in $work"
    fi
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }
    done
    exit 1
}

# start <log name> <command...>: in a session of its own, output to the log; sets started_pid.
start() {
    local log="$work/$1.log"
    shift
    setsid "$@" > "$log" 2>&1 < /dev/null &
    started_pid=$!
    pids+=("$started_pid")
}

# wait_for <seconds> <what> <command...>: polls until the command succeeds.
wait_for() {
    local seconds="$1" what="$2"
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@" > /dev/null 2>&1; do
        [ "$SECONDS" -ge "$deadline" ] && fail "$what within $seconds s"
        sleep 0.2
    done
}

has_ports() {
    timeout 5 pw-link -i | grep -q "^$1:playback_FL$" && timeout 5 pw-link -i | grep -q "^$1:playback_FR$"
}

echo "== the probe writes the fragments and the stepped sine"
timeout 60 "$probe" write "$work/probe" || fail "the probe could not write its files"
cp "$work/probe/linked.conf" "$work/probe/per-ear.conf" "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/"

cat > "$XDG_CONFIG_HOME/pipewire/pipewire.conf" << 'CONF'
# A headless daemon: a dummy driver and a null sink at 48 kHz, no devices.
context.properties = {
    core.daemon = true
    core.name = pipewire-0
    default.clock.rate = 48000
    default.clock.allowed-rates = [ 48000 ]
    link.max-buffers = 16
    mem.mlock-all = false
    support.dbus = false
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-access }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
]
context.objects = [
    { factory = metadata args = { metadata.name = default } }
    { factory = spa-node-factory
        args = {
            factory.name = support.node.driver
            node.name = Dummy-Driver
            priority.driver = 20000
        }
    }
    { factory = adapter
        args = {
            factory.name = support.null-audio-sink
            node.name = sonvel-null-sink
            media.class = Audio/Sink
            audio.position = [ FL FR ]
            audio.rate = 48000
            object.linger = true
            node.driver = true
            priority.driver = 30000
            priority.session = 3000
        }
    }
]
CONF

echo "== pipewire $(pipewire --version | sed -n 's/^Linked with libpipewire //p'), with the exported fragments in ~/.config/pipewire/pipewire.conf.d/"
start daemon pipewire
wait_for "$start_seconds" "PipeWire did not open its socket" test -S "$XDG_RUNTIME_DIR/pipewire-0"

echo "== wireplumber"
start wireplumber dbus-run-session -- wireplumber
wait_for "$start_seconds" "the linked curve's sink got no ports (is WirePlumber running?)" has_ports sonvel_linked_probe
wait_for "$start_seconds" "the per-ear curve's sink got no ports" has_ports sonvel_per_ear_probe

for case in linked per-ear; do
    sink="sonvel_${case//-/_}_probe"
    echo "== $case: pw-cat plays the steps into $sink, pw-record records the null sink"
    rm -f "$work/probe/$case.wav"
    start "record-$case" pw-record --target sonvel-null-sink -P '{ stream.capture.sink = true }' --format f32 --rate 48000 --channels 2 "$work/probe/$case.wav"
    recorder=$started_pid
    wait_for "$start_seconds" "pw-record did not start recording" test -s "$work/probe/$case.wav"
    sleep 0.5

    timeout --kill-after=5 "$play_seconds" pw-cat --playback --target "$sink" "$work/probe/steps.wav" > "$work/play-$case.log" 2>&1
    status=$?
    [ "$status" -eq 124 ] || [ "$status" -eq 137 ] && fail "pw-cat did not finish playing within $play_seconds s"
    [ "$status" -eq 0 ] || fail "pw-cat ended with status $status"
    sleep 0.5

    # The recorder stops on SIGINT; what it wrote stays readable (the probe reads the data to
    # the end of the file, since a stopped recorder leaves its size fields unset).
    kill -INT "$recorder" 2> /dev/null
    for _ in $(seq 50); do
        kill -0 "$recorder" 2> /dev/null || break
        sleep 0.1
    done

    echo "== $case: measured"
    timeout 60 "$probe" measure "$work/probe" "$case" || fail "the $case curve did not play as the plug-in does"
done

# EasyEffects (Debian 12's 7.0.0) on the same daemon: each exported preset loaded through its
# own loader, every equaliser key read back from its GSettings (a key file in the temporary
# HOME) and compared with the export.
export GSETTINGS_BACKEND=keyfile
mkdir -p "$XDG_CONFIG_HOME/easyeffects/output"
for case in linked per-ear; do
    preset="Sonvel-$case"
    cp "$work/probe/$case.json" "$XDG_CONFIG_HOME/easyeffects/output/$preset.json"
    echo "== $case: easyeffects -l $preset, read back from GSettings"
    start "easyeffects-$case" dbus-run-session -- bash "$here/easyeffects_load.sh" "$preset" "$work/probe/$case.easyeffects.txt" "$start_seconds"
    session=$started_pid
    deadline=$((SECONDS + 3 * start_seconds + 10))
    while kill -0 "$session" 2> /dev/null; do
        [ "$SECONDS" -ge "$deadline" ] && fail "EasyEffects did not load the $case preset within $((3 * start_seconds + 10)) s"
        sleep 0.2
    done
    wait "$session" || fail "EasyEffects could not load the $case preset (see easyeffects-$case.log)"
    timeout 60 "$probe" easyeffects "$work/probe" "$case" || fail "EasyEffects holds other values than the $case preset"
done

passed=1
echo "RESULT ok"
