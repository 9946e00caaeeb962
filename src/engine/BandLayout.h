#pragma once

#include <array>

/** The 24 correction bands shared by the whole plug-in: band 0 is 20 Hz, band 23 is 20 kHz,
    spaced geometrically (a factor of 1000^(1/23), about 0.433 octave, between neighbours). */
constexpr int kNumBands = 24;

/** One gain in dB per band, band 0 first. */
using BandGains = std::array<float, kNumBands>;

/** Centre frequency of a band in Hz, computed as 20 x (1000^(1/23))^band in double precision.
    The top band computes to a hair under 20000 Hz; code that needs the exact table values
    (the correction equaliser) keeps its own table. Bands outside 0..23 are clamped. */
double bandCentreFrequency (int band);

/** The exact centre-frequency table the equaliser designs its filters at (20.0 and 20000.0 at
    the ends); 0 for an index outside 0..23. */
double exactBandCentreFrequency (int band) noexcept;

/** The centre frequency rounded to the nearest integer, as shown in captions and tooltips. */
int roundedBandFrequency (int band);

/** A labelled frequency region of the graph. */
struct BandRegion
{
    const char* label;
    double fromHz;
    double toHz;
    int firstBand;
    int lastBand;
};

constexpr int kNumBandRegions = 7;

/** The seven regions, lowest first. */
const std::array<BandRegion, kNumBandRegions>& bandRegions();

/** Band index clamped to 0..23. */
constexpr int clampBand (int band) noexcept
{
    return band < 0 ? 0 : (band >= kNumBands ? kNumBands - 1 : band);
}
