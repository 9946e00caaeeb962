// The equaliser configuration import: any file the user picks, read as Equalizer APO text.
#include "FuzzSupport.h"

#include "engine/TextDecoding.h"
#include "export/apo/ApoConfigParser.h"
#include "export/apo/EQImport.h"

#include <cmath>

namespace
{
// The correction limits the import is given (the preference's choices, and one odd value).
constexpr float kLimits[] = { 6.0f, 12.0f, 18.0f, 0.05f };
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const fuzzsupport::Workspace workspace;
    workspace.reset();

    // Whatever was read is finite and inside the parser's ranges.
    const auto config = ApoConfigParser::parse (decodeTextBytes (data, size));
    SONVEL_FUZZ_CHECK (config.filterLines >= 0 && config.skippedLines >= 0 && config.otherChannelLines >= 0);

    // Everything kept applies to at least one ear, and to no other channel than the two.
    const auto isEarSelection = [] (ApoConfig::Ears ears) { return ears == ApoConfig::leftEar || ears == ApoConfig::rightEar || ears == ApoConfig::bothEars; };

    for (const auto& filter : config.filters)
    {
        SONVEL_FUZZ_CHECK (isEarSelection (filter.ears));
        SONVEL_FUZZ_CHECK (std::isfinite (filter.frequencyHz) && filter.frequencyHz > 0.0 && filter.frequencyHz < ApoConfigParser::kMaxFilterFrequencyHz);
        SONVEL_FUZZ_CHECK (std::isfinite (filter.gainDb) && std::abs (filter.gainDb) <= ApoConfigParser::kMaxGainDb);
        SONVEL_FUZZ_CHECK (std::isfinite (filter.q) && filter.q >= ApoConfigParser::kMinQ && filter.q <= ApoConfigParser::kMaxQ);
    }

    for (const auto& graphicEq : config.graphicEqs)
    {
        const auto& points = graphicEq.points;
        SONVEL_FUZZ_CHECK (isEarSelection (graphicEq.ears));
        SONVEL_FUZZ_CHECK (! points.empty());

        for (size_t i = 0; i < points.size(); ++i)
        {
            SONVEL_FUZZ_CHECK (std::isfinite (points[i].frequencyHz) && points[i].frequencyHz > 0.0);
            SONVEL_FUZZ_CHECK (std::isfinite (points[i].gainDb));
            SONVEL_FUZZ_CHECK (i == 0 || points[i - 1].frequencyHz <= points[i].frequencyHz);
        }
    }

    SONVEL_FUZZ_CHECK (! config.preampDb.has_value() || std::isfinite (*config.preampDb));

    // The file the user picked, read as the menu reads it: a curve's starting values within
    // the limit in use, or a refusal with a message, never both.
    const auto file = workspace.getRoot().getFolder().getChildFile ("Picked ParametricEQ.txt");
    SONVEL_FUZZ_CHECK (fuzzsupport::writeInput (file, data, size));

    for (const auto limit : kLimits)
    {
        const auto result = EQImport::importFile (file, limit);
        SONVEL_FUZZ_CHECK (result.ok == result.problem.isEmpty());

        if (result.ok)
        {
            // Both ears within the limit, and the one set of values a reader of one set takes
            // is their mean (a per-ear result only when the ears differ).
            for (int channel = 0; channel < 2; ++channel)
                for (const auto gain : result.ears.channel (channel))
                    SONVEL_FUZZ_CHECK (fuzzsupport::isFiniteIn (gain, -limit - 0.05f, limit + 0.05f));

            SONVEL_FUZZ_CHECK (result.gains == result.ears.mean());
            SONVEL_FUZZ_CHECK (result.ears.perEar == (result.ears.left != result.ears.right));
        }
    }

    SONVEL_FUZZ_CHECK (EQImport::suggestedCurveName (file).isNotEmpty());
    workspace.checkNothingWrittenOutsideTheRoot();
    return 0;
}
