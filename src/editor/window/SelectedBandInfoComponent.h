#pragma once

#include "curve/CurveDocument.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>

/** The selected band's number, centre frequency and gain (with its guided confidence once it
    has one), a hint line, and in fine-tune mode the press-and-hold Audition button.

    While calibrating it also offers the guided session (Precise, Quick, and Resume for a
    session left unfinished); during a guided match it hides the gain and offers the
    Louder / Softer / Same answer pad. */
class SelectedBandInfoComponent : public juce::Component,
                                  public juce::SettableTooltipClient,
                                  private CurveDocument::Listener
{
public:
    SelectedBandInfoComponent();

    /** From now on the shown band's value, ear and guided confidence follow `document`. */
    void followDocument (const CurveDocument& document);

    /** Shows `band` as the document holds it. */
    void showBand (int band);

    /** The Audition button pressed on the shown band, and released or slid off. */
    std::function<void (int band)> onAuditionStart;
    std::function<void()> onAuditionEnd;

    /** Stores and repaints only when something visible changes (a different band, the
        frequency by 0.01 Hz or the gain by 0.001 dB), since this runs on every band edit.
        Returns whether it changed. */
    bool setBandInfo (int band, double frequencyHz, float gainDb);

    /** The ear the shown value is of ("Left Ear", "Right Ear"), or empty for both ears. */
    void setEarName (const juce::String& name);

    /** The guided session's buttons: the start ones while calibrating outside a match (Resume
        only with a session to resume), the answer pad during one. */
    void showGuided (bool offerStart, bool canResume, bool matching, int matchesLeft);

    /** The shown band's guided confidence in dB; negative for none. */
    void setConfidence (float confidenceDb);

    /** The verification: Verify offered with the start buttons; during a check the answer pad
        (as in a match) and how many bands are left; afterwards the shown band's residual (NaN
        for none) and, for a band that failed, Re-match. */
    void showVerification (bool offerVerify, bool checking, int checksLeft, float residualDb, bool failed);

    std::function<void()> onVerify;
    std::function<void()> onRematch;

    bool isShowingVerification() const noexcept { return verifying; }

    std::function<void (bool precise)> onGuidedStart;
    std::function<void()> onGuidedResume;

    /** 0 louder, 1 softer, 2 same. */
    std::function<void (int answer)> onGuidedAnswer;

    bool isShowingGuidedMatch() const noexcept { return guidedMatch; }

    int getBandIndex() const noexcept { return bandIndex; }
    double getBandFrequency() const noexcept { return bandFrequencyHz; }
    float getBandGain() const noexcept { return bandGainDb; }

    juce::TextButton& getAuditionButton() noexcept { return auditionButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    int rightButtonsWidth() const;

    void bandValueChanged (int band) override;
    void documentChanged() override { showBand (bandIndex); }

    const CurveDocument* followedDocument = nullptr;
    CurveDocument::Subscription documentSubscription;

    int bandIndex = 0;
    double bandFrequencyHz = 20.0;
    float bandGainDb = 0.0f;
    juce::String earName;

    juce::TextButton auditionButton { "Audition" };
    juce::TextButton preciseButton { "Precise" }, quickButton { "Quick" }, resumeButton { "Resume" };
    juce::TextButton louderButton { "Louder" }, softerButton { "Softer" }, sameButton { "Same" };
    juce::TextButton verifyButton { "Verify" }, rematchButton { "Re-match" };

    bool guidedMatch = false;
    int guidedMatchesLeft = 0;
    float confidence = -1.0f;
    bool verifying = false;
    int checksLeft = 0;
    float residual = std::numeric_limits<float>::quiet_NaN();
    bool residualFailed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectedBandInfoComponent)
};
