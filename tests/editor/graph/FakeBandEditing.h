/*
 * Lets a graph be tested with a real curve document and calibration session, while everything
 * around them is reduced to fields a test can set or read. An edit reaches the document, which
 * calls back through its controls; its noise gains make the session re-read the curve, and what
 * the session then asks of the sound lands in the recorded fields. The document's notifications
 * are counted separately.
 */
#pragma once

#include "curve/CalibrationSession.h"
#include "curve/CurveDocument.h"
#include "editor/graph/BandEditing.h"
#include "engine/NoiseMode.h"

#include <vector>

namespace testutils
{
/** Everything the graph edits, asks and tells, in plain values: a curve document with its
    controls, a calibration session over a recorded sound, a record of each call of the seam,
    and of what the document told its views. */
class FakeBandEditing : public BandEditing,
                        private CurveDocument::Controls,
                        private CurveDocument::Listener,
                        private CalibrationSession::Sound,
                        private CalibrationSession::Curve
{
public:
    CurveDocument document { *this };
    CalibrationSession session { *this, *this };
    // Must follow `document`: it is built from it, and being declared later it is destroyed first.
    CurveDocument::Subscription subscription = document.subscribe (*this);
    Preferences preferences;
    bool fineTune = false;

    int selected = 0;
    int gesturesBegun = 0;
    int gesturesEnded = 0;
    std::vector<int> auditions;
    int noiseModeChanges = 0;
    int calibrationChanges = 0;
    int displayChanges = 0;

    NoiseMode noiseMode = NoiseMode::off;
    // Stays -1 until the session names a band, so band 0 can be told from no band at all.
    int noiseBand = -1;
    BandGains noiseGains {};
    bool auditionActive = false;
    // The last gain written per band. An entry still at 0 shows that an edit reached the noise
    // gains without reaching the equaliser.
    BandGains parameters {};

    // BandEditing
    Preferences readPreferences() const override { return preferences; }
    int getSelectedBand() const override { return selected; }

    void selectBand (int band) override
    {
        // The session has to hear of the selection too, since it decides which band's noise is
        // played.
        selected = band;
        session.bandSelected (band);
    }

    void beginEditGesture() override { ++gesturesBegun; }
    void endEditGesture() override { ++gesturesEnded; }
    void noiseModeChanged() override { ++noiseModeChanges; }

    bool isReferencePlaying() const { return session.isReferencePlaying(); }

private:
    // CurveDocument::Listener: every change the views hear of; a change of the calibration
    // marks counts when they hear of it, as the progress display does.
    void documentChanged() override
    {
        ++displayChanges;

        // An edit that leaves the marks alone raises only `displayChanges`, and one notification
        // that changes several marks counts once.
        if (document.activeStatistics().bandCalibrated != heardMarks)
        {
            heardMarks = document.activeStatistics().bandCalibrated;
            ++calibrationChanges;
        }
    }

    // Starts with no band marked, so a first notification without marks is not taken for a
    // calibration change.
    decltype (CalibrationStats::bandCalibrated) heardMarks {};

    // CurveDocument::Controls
    bool isFineTuneModeOn() const override { return fineTune; }
    float getMasterGain() const override { return 0.75f; }
    void setMasterGain (float, bool) override {}
    // Worked out from `preferences` at each call, so a test can change the limit between two
    // edits.
    float getCorrectionLimit() const override { return correctionLimitDb (preferences); }
    // The gains passed in are ignored: the session is told to look again and gets them from
    // `getNoiseBandGains`.
    void sendNoiseBandGains (const BandGains&) override { session.curveValuesChanged(); }
    void writeEarOffsets (const EarGains::Offsets&) override {}
    void writeBandParameter (int band, float gainDb, bool) override { parameters[(size_t) band] = gainDb; }
    void catchUpWithHost() override {}
    void storeOpenCurveInProject (const juce::String&, const juce::String&) override {}
    // Reports success without touching the disk, so saving leaves no files behind.
    bool writeCurve (const juce::File&, const juce::String&, const EarGains&, float, const CalibrationStats&, const EarStatistics&) override { return true; }
    void touchRecentCurve (const juce::File&) override {}
    void rememberLastActiveCurve (const juce::File&) override {}
    void offerNewCurveForWorkingValues() override {}
    void curveWriteFailed (const juce::File&, bool) override {}

    // CalibrationSession::Sound
    void setNoiseMode (NoiseMode mode) override { noiseMode = mode; }
    void setNoiseBand (int band) override { noiseBand = band; }
    void setNoiseBandGains (const BandGains& gains) override { noiseGains = gains; }
    void setHeldComparison (bool) override {}
    void restartAlternation() override {}
    // Appends only. The end of an audition shows in `auditionActive`, while the list keeps what
    // was asked for.
    void setAuditionBand (int band) override { auditions.push_back (band); }
    void setAuditionActive (bool active) override { auditionActive = active; }

    // CalibrationSession::Curve
    BandGains getNoiseBandGains() const override { return document.noiseBandGains(); }
    // A reference into the document's active statistics, so the session changes that record in
    // place.
    GuidedRecord& guidedRecord() override { return document.activeStatistics().guided; }
    void setMatchedBandValue (int band, float gainDb) override { document.setEarBandValue (band, gainDb); }
    void guidedStateChanged() override {}
};
} // namespace testutils
