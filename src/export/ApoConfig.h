#pragma once

#include <optional>
#include <vector>

/** What an Equalizer APO configuration text asks for, as far as it shapes the magnitude
    response: its enabled filters and its GraphicEQ point lists, with the counts an importer
    reports back. Read by ApoConfigParser. */
struct ApoConfig
{
    struct Filter
    {
        enum class Type
        {
            peak,
            lowShelf,
            highShelf,
            lowPass,
            highPass,
            notch
        };

        Type type = Type::peak;
        double frequencyHz = 1000.0;
        double gainDb = 0.0; // peak and shelves only
        double q = 0.7071067811865476;
    };

    struct GraphicPoint
    {
        double frequencyHz = 0.0;
        double gainDb = 0.0;
    };

    /** Enabled filters only, in file order. */
    std::vector<Filter> filters;

    /** One list per GraphicEQ line, sorted by frequency. */
    std::vector<std::vector<GraphicPoint>> graphicEqs;

    /** The last valid Preamp line's value. Kept for the record: an importer of the curve's
        shape ignores it. */
    std::optional<double> preampDb;

    /** Filter lines read, enabled or not. */
    int filterLines = 0;

    /** Lines that are neither empty, a comment, nor a command read: unknown commands
        ("Channel:", "Include:", "Convolution:"...), unsupported filter types, and malformed or
        out-of-range values. */
    int skippedLines = 0;

    /** True when at least one Filter or GraphicEQ line was read; a Preamp alone shapes
        nothing. */
    bool hasUsableLine() const noexcept { return filterLines > 0 || ! graphicEqs.empty(); }

    /** The magnitude response in dB at `frequencyHz` of everything enabled, at `sampleRate`:
        each filter as its cookbook biquad, each GraphicEQ list interpolated linearly in dB on
        a log-frequency axis (held flat beyond its first and last points), all added in dB.
        The preamp is not part of it. A filter's null (a notch's centre) reads as -120 dB
        rather than minus infinity. */
    double responseDb (double frequencyHz, double sampleRate) const noexcept;
};
