#pragma once

#include <juce_core/juce_core.h>

/** Text as PipeWire's configuration reads it (SPA JSON). */

/** A number with a "." whatever the locale, rounded half away from zero, never "-0.0". */
juce::String pipeWireNumber (double value, int decimals);

/** A name fit to stand inside double quotes on one line: quotes and backslashes, which would
    end or escape the string, become apostrophes and slashes; line breaks become spaces; an
    empty name is "Curve". */
juce::String pipeWireQuotedText (const juce::String& name);

/** The name in lower-case ASCII letters and digits joined by single underscores ("Studio
    Cans #2" gives "studio_cans_2"), "curve" when none is left: a node name any tool takes. */
juce::String pipeWireIdentifier (const juce::String& name);
