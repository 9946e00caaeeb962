/*
 * Lets the calibration session control noise and audition through its own Sound interface, so that
 * the session's code need not name the processor.
 */
#pragma once

#include "curve/CalibrationSession.h"

class ZadaruzorOvovadidedAudioProcessor;

/** The calibration session's sound: the processor's noise and audition controls. */
class ProcessorSound : public CalibrationSession::Sound
{
public:
    explicit ProcessorSound (ZadaruzorOvovadidedAudioProcessor& processorToUse)
        : processor (processorToUse)
    {
    }

    void setNoiseMode (NoiseMode mode) override;
    void setNoiseBand (int band) override;
    void setNoiseBandGains (const BandGains& gains) override;
    void setHeldComparison (bool on) override;
    void restartAlternation() override;
    void setAuditionBand (int band) override;
    void setAuditionActive (bool active) override;

private:
    /* Held by reference and not owned, so the processor must outlive this object. */
    ZadaruzorOvovadidedAudioProcessor& processor;
};
