#pragma once

#include "curve/EarGains.h"
#include "export/ExportFormats.h"

#include <juce_core/juce_core.h>

/** The format's id (see ExportType). */
constexpr auto exportTypeEasyEffectsPreset = static_cast<ExportType> (7);

/** An EasyEffects output preset (JSON) holding one equaliser, "equalizer#0": the 24 bells of
    ApoCorrectionChain for `sampleRate` as bands of type "Bell" in mode "APO (DR)" (the
    digital cookbook bell, which EasyEffects' equaliser runs as the plug-in designs its own),
    slope "x1", the preamp as "input-gain". A per-ear curve sets "split-channels" and gives
    each channel its ear's bands; a linked curve gives both channels the same. Every key the
    7.0.0 loader reads is written, since it stops at the first one missing.

    The file goes in EasyEffects' preset folder for output presets: ~/.config/easyeffects/output/
    for 7.x, ~/.local/share/easyeffects/output/ for 8.x (see easyEffectsPresetFolder). */
juce::String writeEasyEffectsPreset (const EarGains& gains, int sampleRate);

/** The output preset folder of the EasyEffects found under `home`: 8.x's when it exists, else
    7.x's when it exists, else none (an invalid File). */
juce::File easyEffectsPresetFolder (const juce::File& home);

/** The format's table entry. */
ExportFormat easyEffectsPresetFormat();
