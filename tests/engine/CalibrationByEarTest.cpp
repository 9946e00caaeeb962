#include "support/SimulatedListener.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace testutils;

namespace
{
/** How long a band is listened to: long enough that the power of its narrowest noise has
    settled to a few hundredths of a dB (the power of noise in a band B Hz wide wanders by
    about 1 / sqrt (B T)). */
double listeningSeconds (int band, BandNoiseWidth width)
{
    const double bandwidth = bandCentreFrequency (band) / bandNoiseWidthQ (width);
    return juce::jlimit (8.0, 90.0, 4000.0 / bandwidth);
}

/** Every band captured once at 0 dB on its node, and the reference. */
struct Captures
{
    NoiseCapture reference;
    std::array<NoiseCapture, kNumBands> bands;
};

Captures captureAll (CalibrationRig& rig, BandNoiseWidth width)
{
    Captures captures;
    rig.processor.setBandNoiseWidth (width);

    for (int band = 0; band < kNumBands; ++band)
        rig.setNode (band, 0.0f);

    captures.reference = captureNoise (rig.processor, NoiseMode::reference, 0, 20.0);

    for (int band = 0; band < kNumBands; ++band)
        captures.bands[(size_t) band] = captureNoise (rig.processor, NoiseMode::band, band, listeningSeconds (band, width));

    return captures;
}

/** The listener matches every band from its capture at 0 dB; the nodes go through the
    document, which keeps them inside the node range. */
BandGains calibrate (CalibrationRig& rig, SimulatedListener& listener, const Captures& captures)
{
    BandGains nodes {};

    for (int band = 0; band < kNumBands; ++band)
        nodes[(size_t) band] = rig.setNode (band, (float) listener.gainToMatch (captures.bands[(size_t) band], captures.reference));

    return nodes;
}

int pinnedCount (const BandGains& nodes)
{
    return (int) std::count_if (nodes.begin(), nodes.end(), [] (float v) { return std::abs (v) >= 11.95f; });
}

void printRow (const char* label, const BandGains& values)
{
    std::printf ("%-34s", label);

    for (float v : values)
        std::printf (" %6.1f", v);

    std::printf ("\n");
}
} // namespace

// The measurement as the generator stood before balanced bands: each band at the reference's
// RMS, so the listener's nodes carry the ear's own loudness curve and most of them pin.
TEST (CalibrationByEar, AsBuiltNodesCarryTheEarsLoudnessCurve)
{
    CalibrationRig rig;
    const auto captures = captureAll (rig, BandNoiseWidth::calibration);

    // The gain a perfect listener needs with a flat headphone and the reference at 75 dB SPL.
    {
        SimulatedListener flat (HeadphoneResponse::flat(), 75.0);
        BandGains needed {};

        for (int band = 0; band < kNumBands; ++band)
            needed[(size_t) band] = (float) flat.gainToMatch (captures.bands[(size_t) band], captures.reference);

        printRow ("gain needed, flat, 75 dB SPL", needed);
        EXPECT_GT (needed[0], 30.0f);
        EXPECT_GT (needed[13], 5.0f) << "even the midrange band is quieter than the reference at equal RMS";
    }

    for (const auto& file : headphoneFixtures())
    {
        const auto headphone = HeadphoneResponse::load (file);

        for (int target = 0; target < HeadphoneTarget::kNumTargets; ++target)
        {
            SimulatedListener listener (headphone, 75.0);
            const auto nodes = calibrate (rig, listener, captures);
            const auto truth = truthCurve (headphone, target);
            std::printf ("%s / %s: pinned %d, RMS 4-21 %.1f dB, all %.1f dB, 11-19 %.1f dB\n", headphone.name.c_str(), HeadphoneTarget::displayName (target), pinnedCount (nodes), rmsDifference (nodes, truth, bandRange (4, 21)), rmsDifference (nodes, truth, bandRange (0, 23)), rmsDifference (nodes, truth, bandRange (11, 19)));
            EXPECT_GE (pinnedCount (nodes), 10) << headphone.name;
        }
    }
}
