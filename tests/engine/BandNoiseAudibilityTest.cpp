// Where a listener hears the band noise: the measured spectrum of the generator's output,
// weighted by the equal-loudness contours in one-ERB channels (support/BandAudibility.h).
// Holding a node and matching its noise to the reference only calibrates that band if the
// loudness judged comes from the band's own frequencies.
//
// Set SONVEL_PRINT_AUDIBILITY=1 to print every band and width: the ideal band, the
// second-order cookbook band-pass and the generator's band-pass.
#include "engine/CalibrationNoiseGenerator.h"
#include "engine/FilterDesign.h"
#include "engine/NoiseMode.h"
#include "support/BandAudibility.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{
/** The lower bands are measured at a low rate, where a long FFT resolves 20 Hz cheaply (0.73 Hz
    bins; even a third of an octave at 20 Hz, 4.6 Hz wide, spans six); up to band 12 (735 Hz)
    everything that the contours favour, up to 4 kHz, lies below its Nyquist frequency. The
    upper bands run at 48 kHz. Both skip the first two seconds, in which the filters build up. */
struct Rig
{
    double rate;
    int fftOrder;
    double seconds;
};

constexpr Rig kLowRig { 12000.0, 14, 30.0 };
constexpr Rig kHighRig { 48000.0, 12, 8.0 };
constexpr double kSkipSeconds = 2.0;
constexpr juce::int64 kSeed = 2024;

const Rig& rigFor (int band)
{
    return band <= 12 ? kLowRig : kHighRig;
}

/** The generator's pink output, mono: band noise of a band and width, or the reference. The
    same seed gives both the same pink noise, so a band's spectrum and the ideal band cut from
    the reference share their random ups and downs. */
std::vector<float> generate (const Rig& rig, NoiseMode mode, int band = 0, int width = 0)
{
    CalibrationNoiseGenerator generator;
    generator.setSeed (kSeed);
    generator.setColour (NoiseColour::pink);
    generator.prepare (rig.rate, 512);
    generator.setBand (band);
    generator.setWidth (bandNoiseWidthFromIndex (width));
    generator.setBandGains (BandGains {});
    generator.setMode (mode);

    const int skip = (int) (kSkipSeconds * rig.rate);
    const int total = skip + (int) (rig.seconds * rig.rate);
    std::vector<float> signal;
    signal.reserve ((size_t) total);
    juce::AudioBuffer<float> buffer (1, 512);

    for (int done = 0; done < total; done += 512)
    {
        generator.process (buffer);
        signal.insert (signal.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }

    signal.erase (signal.begin(), signal.begin() + skip);
    return signal;
}

/** The band noise as the generator made it before: the reference through one cookbook
    band-pass biquad in single precision. */
std::vector<float> secondOrderBand (const std::vector<float>& reference, const Rig& rig, int band, int width)
{
    auto coefficients = juce::dsp::IIR::Coefficients<float>::Ptr (new juce::dsp::IIR::Coefficients<float> (
        FilterDesign::bandPass (rig.rate, bandCentreFrequency (band), bandNoiseWidthQ (bandNoiseWidthFromIndex (width)))));
    juce::dsp::IIR::Filter<float> filter (coefficients);
    std::vector<float> out (reference.size());

    for (size_t i = 0; i < reference.size(); ++i)
        out[i] = filter.processSample (reference[i]);

    return out;
}

const testutils::PowerSpectrum& referenceSpectrum (int band)
{
    static const auto low = testutils::measureSpectrum (generate (kLowRig, NoiseMode::reference), kLowRig.rate, kLowRig.fftOrder);
    static const auto high = testutils::measureSpectrum (generate (kHighRig, NoiseMode::reference), kHighRig.rate, kHighRig.fftOrder);
    return band <= 12 ? low : high;
}

testutils::Audibility idealAudibility (int band, int width, double phon)
{
    const auto& rig = rigFor (band);
    const auto [low, high] = testutils::bandPassEdges (rig.rate, bandCentreFrequency (band), bandNoiseWidthQ (bandNoiseWidthFromIndex (width)));
    return testutils::audibility (testutils::idealBand (referenceSpectrum (band), low, high), bandCentreFrequency (band), phon);
}

bool printing()
{
    const char* value = std::getenv ("SONVEL_PRINT_AUDIBILITY");
    return value != nullptr && *value != '\0' && *value != '0';
}

const char* const kWidthNames[] = { "Q 1.2", "Octave", "1/3 oct" };
} // namespace

TEST (BandNoiseAudibility, TheModelReproducesWhereTheSecondOrderBandsWereHeard)
{
    // Computed beforehand from the filters' responses and the same model: the second-order
    // band-pass let band 0 be heard most near 104 Hz, 14.8 dB above its own centre. The
    // measured spectrum must agree within 1 dB. Neighbouring channels often stand within a few
    // tenths of a decibel of each other, so the channel named there must stand within 0.5 dB
    // of the loudest rather than be it.
    struct Case
    {
        int band, width;
        double heardHz, excessDb;
    };

    const Case cases[] = {
        { 0, 0, 104.0, 14.8 },
        { 3, 0, 70.0, 7.1 },
        { 2, 0, 70.0, 3.2 },
        { 6, 0, 142.0, 2.8 },
        { 15, 0, 2300.0, 1.5 },
        { 18, 0, 3700.0, 2.1 },
        { 19, 0, 4200.0, 3.6 },
        { 20, 0, 4200.0, 6.3 },
        { 0, 2, 0.0, 8.2 },
        { 3, 2, 0.0, 4.3 },
    };

    const bool print = printing();

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("band " + std::to_string (c.band) + ", " + kWidthNames[c.width]);
        const auto& rig = rigFor (c.band);
        const auto reference = generate (rig, NoiseMode::reference);
        const auto spectrum = testutils::measureSpectrum (secondOrderBand (reference, rig, c.band, c.width), rig.rate, rig.fftOrder);
        const auto standing = testutils::channelStanding (spectrum, 70.0);
        const auto heard = testutils::audibility (standing, bandCentreFrequency (c.band));

        if (c.heardHz > 0.0)
        {
            EXPECT_GE (standing[(size_t) testutils::channelOf (c.heardHz)], standing[(size_t) testutils::channelOf (heard.heardMostHz)] - 0.5)
                << "heard most at " << heard.heardMostHz << " Hz";
        }

        EXPECT_NEAR (heard.excessDb, c.excessDb, 1.0);

        if (print)
            std::printf ("second order, band %d, %s, 70 phon: heard most at %.0f Hz, %+.1f dB over the centre\n",
                         c.band,
                         kWidthNames[c.width],
                         heard.heardMostHz,
                         heard.excessDb);
    }
}

TEST (BandNoiseAudibility, EveryBandIsHeardAtItsCentreNearlyAsMuchAsAnIdealBand)
{
    // An ideal band (flat between the -3 dB edges, nothing outside) is itself heard partly off
    // its centre, because the contours slope across the band; the band noise may stand out
    // of its centre by at most 1 dB more than it. The lowest band may take 3 dB: there the
    // contours fall by some 30 dB in the two octaves above it.
    const bool print = printing();

    if (print)
        std::printf ("band  centre  width    phon | ideal: heard at, excess | 2nd order | built\n");

    for (int band = 0; band < kNumBands; ++band)
    {
        const auto& rig = rigFor (band);
        const double centre = bandCentreFrequency (band);
        const auto reference = print ? generate (rig, NoiseMode::reference) : std::vector<float> {};

        for (int width = 0; width < 3; ++width)
        {
            const auto built = testutils::measureSpectrum (generate (rig, NoiseMode::band, band, width), rig.rate, rig.fftOrder);
            testutils::PowerSpectrum secondOrder;

            if (print)
                secondOrder = testutils::measureSpectrum (secondOrderBand (reference, rig, band, width), rig.rate, rig.fftOrder);

            for (const double phon : { 70.0, 80.0 })
            {
                SCOPED_TRACE ("band " + std::to_string (band) + ", " + kWidthNames[width] + ", " + std::to_string ((int) phon) + " phon");
                const auto ideal = idealAudibility (band, width, phon);
                const auto heard = testutils::audibility (built, centre, phon);
                EXPECT_LE (heard.excessDb - ideal.excessDb, band == 0 ? 3.0 : 1.0) << "heard most at " << heard.heardMostHz << " Hz";

                if (print)
                {
                    const auto old = testutils::audibility (secondOrder, centre, phon);
                    std::printf ("%4d %7.0f  %-7s %3.0f | %7.0f %+5.1f | %7.0f %+5.1f | %7.0f %+5.1f (%+4.2f over ideal)\n",
                                 band,
                                 centre,
                                 kWidthNames[width],
                                 phon,
                                 ideal.heardMostHz,
                                 ideal.excessDb,
                                 old.heardMostHz,
                                 old.excessDb,
                                 heard.heardMostHz,
                                 heard.excessDb,
                                 heard.excessDb - ideal.excessDb);
                }
            }
        }
    }
}
