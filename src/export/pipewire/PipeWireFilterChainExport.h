#pragma once

#include "curve/EarGains.h"
#include "export/ExportFormats.h"

#include <juce_core/juce_core.h>

/** The format's id (see ExportType). */
constexpr auto exportTypePipeWireFilterChain = static_cast<ExportType> (6);

/** A PipeWire configuration fragment that runs the correction for every application: one
    `libpipewire-module-filter-chain` whose capture side is a virtual sink named after the
    curve ("Sonvel: <name>"), built from the builtin biquads every PipeWire since 0.3 has
    (Debian 12 ships 0.3.65): a preamp and the 24 bells of ApoCorrectionChain for
    `sampleRate`, in that order.

    A linked curve is one chain with no explicit inputs or outputs, which the module runs once
    per channel. A per-ear curve is two chains, "left_..." and "right_...", with explicit
    `inputs` and `outputs`, so the left channel runs the left ear's bells only; both share the
    louder ear's preamp, as the Equalizer APO export does.

    The file goes in ~/.config/pipewire/pipewire.conf.d/ (kPipeWireConfigFolder); PipeWire
    reads it when it starts. The text begins with comment lines that say so. */
juce::String writePipeWireFilterChainExport (const juce::String& curveName, const EarGains& gains, int sampleRate);

/** Where PipeWire reads configuration fragments, below the user's home folder. */
inline constexpr const char* kPipeWireConfigFolder = ".config/pipewire/pipewire.conf.d";

/** The command that restarts the user's PipeWire so it reads a new fragment. */
inline constexpr const char* kPipeWireRestartCommand = "systemctl --user restart pipewire pipewire-pulse wireplumber";

/** The virtual sink's node name for a curve: "sonvel_" and the name in lower-case letters,
    digits and single underscores ("sonvel_studio_cans"), "sonvel_curve" for a name with
    none of those. */
juce::String pipeWireSinkNodeName (const juce::String& curveName);

/** What opens a filter-chain module after a format's own first comment lines, in both
    PipeWire formats: the restart command and the output to play through, then the module
    list, the module and its "Sonvel: <name>" description, up to the start of its graph. */
juce::String pipeWireSinkOpening (const juce::String& curveName);

/** What closes a filter-chain module after its graph, in both PipeWire formats: the stereo
    stream at `rate`, the curve's virtual sink and its passive output, the module list's end. */
juce::String pipeWireSinkClosing (const juce::String& curveName, int rate);

/** The format's table entry. */
ExportFormat pipeWireFilterChainFormat();
