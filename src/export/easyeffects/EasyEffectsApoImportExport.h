#pragma once

#include "curve/EarGains.h"
#include "export/ExportFormats.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The format's id (see ExportType). */
constexpr auto exportTypeEasyEffectsApoImport = static_cast<ExportType> (9);

/** Equalizer APO text for EasyEffects' own import ("Import APO Preset" in its equaliser), which
    reads no `Channel:` lines: it would put both ears' 48 filters into one channel, so a
    per-ear curve gets one file per ear.

    The files of the export, the main one first:
    - a linked curve: the Equalizer APO configuration itself (the same text as that export);
    - a per-ear curve: a note on how to import the two files, then " - left.txt" and
      " - right.txt" (after `fileBaseName`, the main file's name without its extension; empty:
      exportFileBaseName), each one ear's 24 bells of ApoCorrectionChain with the preamp both
      share (the louder ear's), so importing both keeps the balance between the ears. */
std::vector<ExportPart> writeEasyEffectsApoImportExport (const juce::String& curveName, const EarGains& gains, int sampleRate, const juce::String& fileBaseName = {});

/** The format's table entry. */
ExportFormat easyEffectsApoImportFormat();
