#pragma once

#include "curve/EarGains.h"
#include "export/ExportFormats.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The format's id (see ExportType). */
constexpr auto exportTypePipeWireParamEq = static_cast<ExportType> (8);

/** The correction for PipeWire 1.4 and later, whose filter-chain has the `param_eq` builtin:
    one parametric equaliser node that reads its filters from files in the format measurement
    projects publish ("Preamp: ..." on the first line, which is the only place it reads a
    preamp, then one "Filter N: ON PK Fc ... Hz Gain ... dB Q ..." line per bell).

    The files of the export, the main one first:
    - the configuration fragment (".conf", for ~/.config/pipewire/pipewire.conf.d/): a virtual
      sink "Sonvel: <name>" running one `param_eq` node on both channels, which names its
      filter files by their full path in `destinationFolder`, named after `fileBaseName` (the
      main file's name without its extension; empty: exportFileBaseName);
    - a linked curve: one filter file (" - filters.txt"), read for both channels (`filename`);
    - a per-ear curve: one filter file per ear (" - left.txt" as `filename1` for the left
      channel, " - right.txt" as `filename2` for the right), since the reader takes no
      `Channel:` lines.

    The bells are those of ApoCorrectionChain for `sampleRate`, and each file carries the
    shared preamp of both ears (the plug-in's "Safe headroom" gain), so the balance between
    the ears stays what the user set. PipeWire before 1.4 has no `param_eq`; Debian 12's
    0.3.65 takes the filter-chain export instead. */
std::vector<ExportPart> writePipeWireParamEqExport (const juce::String& curveName,
                                                    const EarGains& gains,
                                                    int sampleRate,
                                                    const juce::File& destinationFolder,
                                                    const juce::String& fileBaseName = {});

/** The format's table entry. */
ExportFormat pipeWireParamEqFormat();
