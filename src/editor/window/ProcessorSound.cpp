/*
 * Passes each call of the calibration session's sound interface straight to the processor with its
 * argument unchanged. No state is kept here, so what a call does, and which order of calls
 * matters, is settled by the processor.
 */
#include "editor/window/ProcessorSound.h"

#include "engine/ZadaruzorOvovadidedAudioProcessor.h"

void ProcessorSound::setNoiseMode (NoiseMode mode)
{
    processor.setNoiseMode (mode);
}

void ProcessorSound::setNoiseBand (int band)
{
    processor.setNoiseBand (band);
}

void ProcessorSound::setNoiseBandGains (const BandGains& gains)
{
    processor.setNoiseBandGains (gains);
}

void ProcessorSound::setHeldComparison (bool on)
{
    processor.setHeldComparison (on);
}

void ProcessorSound::restartAlternation()
{
    processor.restartAlternation();
}

void ProcessorSound::setAuditionBand (int band)
{
    processor.setAuditionBand (band);
}

void ProcessorSound::setAuditionActive (bool active)
{
    processor.setAuditionActive (active);
}
