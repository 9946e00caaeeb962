// The equaliser configuration import: any file the user picks, read as Equalizer APO text.
#include "FuzzSupport.h"

#include "engine/TextDecoding.h"
#include "export/ApoConfigParser.h"
#include "export/EQImport.h"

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
    SONVEL_FUZZ_CHECK (config.filterLines >= 0 && config.skippedLines >= 0);

    for (const auto& filter : config.filters)
    {
        SONVEL_FUZZ_CHECK (std::isfinite (filter.frequencyHz) && filter.frequencyHz > 0.0 && filter.frequencyHz < ApoConfigParser::kMaxFilterFrequencyHz);
        SONVEL_FUZZ_CHECK (std::isfinite (filter.gainDb) && std::abs (filter.gainDb) <= ApoConfigParser::kMaxGainDb);
        SONVEL_FUZZ_CHECK (std::isfinite (filter.q) && filter.q >= ApoConfigParser::kMinQ && filter.q <= ApoConfigParser::kMaxQ);
    }

    for (const auto& points : config.graphicEqs)
    {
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
            for (const auto gain : result.gains)
                SONVEL_FUZZ_CHECK (fuzzsupport::isFiniteIn (gain, -limit - 0.05f, limit + 0.05f));
    }

    SONVEL_FUZZ_CHECK (EQImport::suggestedCurveName (file).isNotEmpty());
    workspace.checkNothingWrittenOutsideTheRoot();
    return 0;
}
