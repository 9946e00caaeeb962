#include "engine/BandBalance.h"
#include "engine/HeadphoneTarget.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const LoudnessModel& model()
{
    static const LoudnessModel instance;
    return instance;
}
} // namespace

// Equal RMS is not equal loudness: every band needs more than the reference's RMS, least in the
// midrange where the ear is most sensitive and a 1.15-octave band covers most auditory filters,
// most at the ends of the range.
TEST (BandBalance, BandsNeedMoreThanTheReferencesRmsMostAtTheEnds)
{
    for (int target = 0; target < HeadphoneTarget::kNumTargets; ++target)
    {
        BandBalance::Settings settings;
        settings.target = target;
        const auto offsets = BandBalance::compute (model(), settings);

        for (int band = 0; band < kNumBands; ++band)
            EXPECT_GT (offsets[(size_t) band], 3.0f) << "band " << band;

        EXPECT_LT (offsets[14], 12.0f);
        EXPECT_GT (offsets[0], 35.0f);
        EXPECT_GT (offsets[23], 35.0f);
    }
}

// The balance is what it claims: scaled by it, the band is as loud as the reference.
TEST (BandBalance, ABandAtItsBalanceIsAsLoudAsTheReference)
{
    BandBalance::Settings settings;
    settings.width = BandNoiseWidth::thirdOctave;
    settings.colour = NoiseColour::white;
    const auto offsets = BandBalance::compute (model(), settings);
    const double reference = model().loudness (BandBalance::atEardrum (BandBalance::noiseLines (settings, -1), settings, 0.01));

    for (int band : { 4, 13, 20 })
    {
        auto lines = BandBalance::atEardrum (BandBalance::noiseLines (settings, band), settings, 0.01);

        for (auto& line : lines)
            line.intensity *= std::pow (10.0, offsets[(size_t) band] / 10.0);

        EXPECT_NEAR (std::log (model().loudness (lines) / reference), 0.0, 0.003) << "band " << band;
    }
}

// A louder reference needs less extra level in the bass: the ear's sensitivity flattens with
// level.
TEST (BandBalance, BassNeedsLessAtALouderListeningLevel)
{
    BandBalance::Settings quiet, loud;
    quiet.referenceSpl = 65.0;
    loud.referenceSpl = 85.0;
    EXPECT_GT (BandBalance::compute (model(), quiet)[3], BandBalance::compute (model(), loud)[3] + 3.0f);
}
