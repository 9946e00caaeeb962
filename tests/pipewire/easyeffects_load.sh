#!/usr/bin/env bash
# Run by pipewire_round_trip.sh inside dbus-run-session (EasyEffects is a D-Bus application):
# starts EasyEffects' service under Xvfb, has it load one preset through its own loader
# (`easyeffects -l`), then reads every equaliser key back from its GSettings.
#   easyeffects_load.sh <preset name> <read-back file> <seconds per step>
set -uo pipefail

preset="$1"
readback="$2"
seconds="$3"
left=/com/github/wwmm/easyeffects/streamoutputs/equalizer/0/leftchannel/
right=/com/github/wwmm/easyeffects/streamoutputs/equalizer/0/rightchannel/
main=/com/github/wwmm/easyeffects/streamoutputs/equalizer/0/

xvfb-run -a easyeffects --gapplication-service > "$readback.service.log" 2>&1 &
service=$!
trap 'kill -TERM "$service" 2> /dev/null; wait "$service" 2> /dev/null' EXIT

# The service is up once it owns its name on the bus; until then `easyeffects -l` would start
# a second instance of its own.
deadline=$((SECONDS + seconds))
until gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner com.github.wwmm.easyeffects 2> /dev/null | grep -q true; do
    [ "$SECONDS" -ge "$deadline" ] && { echo "EasyEffects' service did not start within $seconds s"; exit 1; }
    sleep 0.2
done

# The command line hands the name to the service and ends; its exit status says nothing about
# the load (7.0.0 returns 1 after handing over), so the settings below decide.
timeout "$seconds" xvfb-run -a easyeffects -l "$preset" > "$readback.load.log" 2>&1
echo "easyeffects -l $preset ended with status $?"

# The loader writes the keys one by one; the last band of the right channel comes last.
deadline=$((SECONDS + seconds))
until [ "$(gsettings get com.github.wwmm.easyeffects.equalizer:$main num-bands)" = 24 ] \
    && [ "$(gsettings get com.github.wwmm.easyeffects.equalizer.channel:$right band23-mode)" = "'APO (DR)'" ]; do
    [ "$SECONDS" -ge "$deadline" ] && { echo "EasyEffects did not take the preset within $seconds s"; exit 1; }
    sleep 0.2
done
sleep 1

{
    for key in input-gain output-gain split-channels num-bands mode bypass; do
        echo "main $key $(gsettings get com.github.wwmm.easyeffects.equalizer:$main $key)"
    done
    for band in $(seq 0 23); do
        for key in frequency gain q mode type slope mute solo; do
            echo "left band$band-$key $(gsettings get com.github.wwmm.easyeffects.equalizer.channel:$left band$band-$key)"
            echo "right band$band-$key $(gsettings get com.github.wwmm.easyeffects.equalizer.channel:$right band$band-$key)"
        done
    done
} > "$readback"
