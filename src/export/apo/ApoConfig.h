#pragma once

#include <optional>
#include <string>
#include <vector>

/** What an Equalizer APO configuration text asks for, as far as it shapes the magnitude
    response of a pair of headphones: its enabled filters and its GraphicEQ point lists, each
    with the ears (the left and right channels) it applies to, and the counts an importer
    reports back. Read by ApoConfigParser. */
struct ApoConfig
{
    /** The ears a line applies to, from the `Channel:` selection in force where it stands. */
    enum Ears : int
    {
        noEar = 0,
        leftEar = 1,
        rightEar = 2,
        bothEars = leftEar | rightEar
    };

    /** 0 for the left channel, 1 for the right (EarGains::ear's numbering). */
    static constexpr Ears earOfChannel (int channel) noexcept { return channel == 1 ? rightEar : leftEar; }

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
        Ears ears = bothEars;
    };

    struct GraphicPoint
    {
        double frequencyHz = 0.0;
        double gainDb = 0.0;
    };

    struct GraphicEq
    {
        /** Sorted by frequency. */
        std::vector<GraphicPoint> points;
        Ears ears = bothEars;
    };

    /** Enabled filters for at least one ear, in file order. */
    std::vector<Filter> filters;

    /** One per GraphicEQ line for at least one ear. */
    std::vector<GraphicEq> graphicEqs;

    /** The last valid Preamp line's value. Kept for the record: an importer of the curve's
        shape ignores it. */
    std::optional<double> preampDb;

    /** Filter lines read for at least one ear, enabled or not. */
    int filterLines = 0;

    /** Filter and GraphicEQ lines read that apply to neither ear: they stand where the
        `Channel:` selection holds only other channels (centre, surround, ...). */
    int otherChannelLines = 0;

    /** Lines that are neither empty, a comment, nor a command read: unknown commands
        ("Include:", "Convolution:"...), unsupported filter types, `Channel:` lines naming
        something that is not a channel, and malformed or out-of-range values. */
    int skippedLines = 0;

    /** One skipped line, for telling the user which and why. */
    struct SkippedLine
    {
        int lineNumber = 0; // 1-based, counting every line of the text
        std::string text;   // the line as it stands (UTF-8), trimmed
        std::string reason; // why it was not read, e.g. "the command \"Include\" is not read"
    };

    /** The first kMaxSkippedLinesKept skipped lines, in file order; skippedLines counts all. */
    std::vector<SkippedLine> skipped;
    static constexpr int kMaxSkippedLinesKept = 20;

    /** True when at least one Filter or GraphicEQ line was read; a Preamp alone shapes
        nothing. */
    bool hasUsableLine() const noexcept { return filterLines > 0 || ! graphicEqs.empty(); }

    /** The magnitude response in dB at `frequencyHz` of everything enabled for the ear of
        `channel` (0 left, 1 right), at `sampleRate`: each filter as its cookbook biquad, each
        GraphicEQ list interpolated linearly in dB on a log-frequency axis (held flat beyond
        its first and last points), all added in dB. The preamp is not part of it. A filter's
        null (a notch's centre) reads as -120 dB rather than minus infinity. */
    double responseDb (double frequencyHz, double sampleRate, int channel) const noexcept;

    /** The mean of the two ears' responses: the response itself when every line applies to
        both. */
    double responseDb (double frequencyHz, double sampleRate) const noexcept;
};
