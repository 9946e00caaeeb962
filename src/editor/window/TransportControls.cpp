/*
 * Builds the noise, guided, comparison and ear controls and keeps them in step with the
 * calibration session, the processor and the preferences. Play and Stop go to the session, after
 * which updateButtons reads its state back; the comparison pair and the band width go to the
 * processor. Code that moves a box or toggle itself does so without notification, so the change is
 * not taken for a user's click. followDocument has to run before the document callbacks, which use
 * the stored pointer unchecked.
 */
#include "editor/window/TransportControls.h"

#include "editor/look/DisplayTexts.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"
#include "engine/NoiseMode.h"
#include "engine/ZadaruzorOvovadidedAudioProcessor.h"

namespace
{
/** The boxes list their choices in the order of the enums, from item ID 1. */
BandNoiseWidth widthForItem (int itemId)
{
    // ComboBox reserves ID 0 for "nothing selected", hence the shift by one: item 3 is index 2.
    // itemForWidth is the inverse, so the two must change together.
    return bandNoiseWidthFromIndex (itemId - 1);
}

int itemForWidth (BandNoiseWidth width)
{
    return bandNoiseWidthIndex (width) + 1;
}

void styleComboBox (juce::ComboBox& box)
{
    box.setColour (juce::ComboBox::textColourId, Palette::text);
    box.setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    box.setColour (juce::ComboBox::outlineColourId, Palette::outline);
}
} // namespace

// Preferences come as a function rather than a value, so each query sees the current settings
// instead of those at construction.
TransportControls::TransportControls (ZadaruzorOvovadidedAudioProcessor& p, CalibrationSession& calibrationSession, std::function<Preferences()> preferencesReader)
    : processor (p)
    , session (calibrationSession)
    , readPreferences (std::move (preferencesReader))
{
    playReferenceButton.setComponentID ("playReferenceButton");
    playReferenceButton.setTooltip ("Plays full-band noise (pink or white) at a fixed RMS level.");

    guidedButton.setComponentID ("guidedButton");
    guidedButton.setTooltip ("Guided calibration: Precise, Quick, Resume or Verify. Sonvel plays the sounds, hides the numbers "
                             "and repeats each band blind from random starts.");

    stopButton.setComponentID ("stopButton");
    stopButton.setTooltip ("Stops the test noise.");

    commitButton.setComponentID ("commitButton");
    commitButton.setTooltip (commitButtonTooltip (false, false));

    flatButton.setComponentID ("flatButton");
    // JUCE flips the toggle before calling onClick, so abButtonClicked finds a lit button already
    // switched off.
    flatButton.setClickingTogglesState (true);
    flatButton.setTooltip ("Fine Tune: bypass corrections (all bands treated as 0 dB).");

    currentButton.setComponentID ("currentButton");
    currentButton.setClickingTogglesState (true);
    currentButton.setToggleState (true, juce::dontSendNotification);
    currentButton.setTooltip ("Fine Tune: use the current correction curve.");

    // The one of the pair that is playing must be told apart at a glance: a filled accent
    // against the plain panel of the other.
    for (auto* button : { &flatButton, &currentButton })
    {
        button->setColour (juce::TextButton::buttonOnColourId, Palette::accentAmber);
        button->setColour (juce::TextButton::textColourOnId, Palette::background);
    }

    fineTuneToggle.setComponentID ("fineTuneToggle");
    fineTuneToggle.setColour (juce::ToggleButton::textColourId, Palette::text);
    fineTuneToggle.setTooltip ("Fine Tune mode: disables test noise so you can adjust while listening to your own music.");

    noiseBox.setComponentID ("noiseBox");
    noiseBox.addItemWithCaption ("Pink", 1, "Pink");
    noiseBox.addItemWithCaption ("White", 2, "White");
    noiseBox.setSelectedId (1, juce::dontSendNotification);
    noiseBox.setTooltip ("Noise type for reference/band preview.");
    styleComboBox (noiseBox);

    bandWidthBox.setComponentID ("bandWidthBox");
    // Position matters here: widthForItem turns the ID into an enum index, and resetNoiseControls
    // counts on item 1 being the calibration width. A new width has to take the same place in both
    // lists.
    bandWidthBox.addItemWithCaption ("Calibration (Q=1.2)", 1, "Q 1.2");
    bandWidthBox.addItemWithCaption ("Octave", 2, "1 oct");
    bandWidthBox.addItemWithCaption ("1/3 Octave", 3, "1/3 oct");
    bandWidthBox.setSelectedId (1, juce::dontSendNotification);
    bandWidthBox.setTooltip ("Band noise width (band-pass filter bandwidth).");
    styleComboBox (bandWidthBox);

    earBox.setComponentID ("earBox");

    // IDs are derived from earIndex, which lets getSelectedEar and showSelectedEar convert by
    // adding or subtracting one.
    for (auto ear : { Ear::both, Ear::left, Ear::right })
        earBox.addItemWithCaption (earName (ear), earIndex (ear) + 1, ear == Ear::both ? "Both" : (ear == Ear::left ? "Left" : "Right"));

    earBox.setSelectedId (1, juce::dontSendNotification);
    earBox.setTooltip ("Ear: calibrate and edit both ears together, or the left or the right one on its own. "
                       "In one ear the test noise plays in that ear only, and Flat and Audition act on it.");
    styleComboBox (earBox);

    fineTuneHint.setComponentID ("fineTuneHint");
    fineTuneHint.setFont (makeFont (12.0f));
    fineTuneHint.setColour (juce::Label::textColourId, Palette::textDim);
    fineTuneHint.setJustificationType (juce::Justification::centredLeft);
    // A minimum scale of 1 stops the label from squeezing its text to fit a narrow width.
    fineTuneHint.setMinimumHorizontalScale (1.0f);

    playReferenceButton.onClick = [this] { startReference(); };
    stopButton.onClick = [this] { stopNoise(); };
    flatButton.onClick = [this] { abButtonClicked (flatButton, true); };
    currentButton.onClick = [this] { abButtonClicked (currentButton, false); };
    bandWidthBox.onChange = [this] { bandWidthChanged(); };
}

void TransportControls::styleTextButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, Palette::panel);
    button.setColour (juce::TextButton::textColourOffId, Palette::text);
}

void TransportControls::addTo (juce::Component& window)
{
    for (auto* button : { &playReferenceButton, &guidedButton, &stopButton, &commitButton, &flatButton, &currentButton })
    {
        styleTextButton (*button);
        window.addAndMakeVisible (button);
    }

    for (auto* control : std::initializer_list<juce::Component*> { &fineTuneToggle, &noiseBox, &bandWidthBox, &earBox })
        window.addAndMakeVisible (control);

    // Added hidden; layOut decides when it shows.
    window.addChildComponent (fineTuneHint);
}

// Besides placing the controls, this sets which ones are visible for the current mode, so it has
// to run again when fine-tune mode changes.
void TransportControls::layOut (const EditorLayout& layout)
{
    const auto fineTune = isFineTuneModeOn();
    const auto abEnabled = isComparisonEnabled();

    // The pair stays visible in both modes and is greyed out when no comparison is possible.
    for (auto* button : { &flatButton, &currentButton })
    {
        button->setVisible (true);
        button->setEnabled (abEnabled);
    }

    commitButton.setBounds (layout.commitButton);
    flatButton.setBounds (layout.flatButton);
    currentButton.setBounds (layout.currentButton);
    fineTuneToggle.setBounds (layout.fineTuneToggle);

    playReferenceButton.setBounds (layout.playReferenceButton);
    guidedButton.setBounds (layout.guidedButton);
    stopButton.setBounds (layout.stopButton);
    noiseBox.setBounds (layout.noiseBox);
    bandWidthBox.setBounds (layout.bandWidthBox);
    earBox.setBounds (layout.earBox);

    // The ear box is left out of this list because it remains usable in fine-tune mode, where the
    // noise controls disappear.
    for (auto* component : std::initializer_list<juce::Component*> { &playReferenceButton, &guidedButton, &stopButton, &noiseBox, &bandWidthBox })
        component->setVisible (! fineTune);

    fineTuneHint.setText (fineTuneHintText (abEnabled), juce::dontSendNotification);
    fineTuneHint.setBounds (layout.fineTuneHint);
    // The hint also needs room: a layout that gives it an empty rectangle hides it.
    fineTuneHint.setVisible (fineTune && ! layout.fineTuneHint.isEmpty());
}

bool TransportControls::isComparisonEnabled() const
{
    // The preferences are read just when fine-tune mode is on, since the left side is tested
    // first. The reader must be callable by then.
    return isFineTuneModeOn() && readPreferences().prefEnableFineTuneAB;
}

bool TransportControls::isNoisePlaying() const noexcept
{
    return session.isReferencePlaying() || session.isMatching();
}

// Changes enabled states and the Commit tooltip, not visibility. It has no listener of its own on
// the session, so it must be called after something starts or stops the noise.
void TransportControls::updateButtons()
{
    const auto fineTune = isFineTuneModeOn();
    const auto abEnabled = isComparisonEnabled();
    const auto playing = isNoisePlaying();

    // Play looks at the reference alone, so it can stay enabled during a match; the guided button
    // likewise looks at matching alone.
    playReferenceButton.setEnabled (! fineTune && ! session.isReferencePlaying());
    guidedButton.setEnabled (! fineTune && ! session.isMatching());
    stopButton.setEnabled (playing);
    commitButton.setEnabled (! playing);

    // A disabled button keeps its tooltip, so the pointer over it learns why it is off.
    commitButton.setTooltip (commitButtonTooltip (playing, session.isGuided()));
    flatButton.setEnabled (abEnabled);
    currentButton.setEnabled (abEnabled);
}

void TransportControls::setCompareFlat (bool flat)
{
    // Flat is granted only while the comparison is available; otherwise the request falls back to
    // Current and the bypass is lifted. The stored choice, both toggles and the processor change
    // together here, so what is lit agrees with the bypass that was requested.
    const auto effective = flat && isComparisonEnabled();

    compareFlat = effective;
    flatButton.setToggleState (effective, juce::dontSendNotification);
    currentButton.setToggleState (! effective, juce::dontSendNotification);
    processor.setBypassCorrections (effective);
}

void TransportControls::startReference()
{
    // Test noise and fine-tune mode exclude each other, so a request made in that mode is dropped.
    if (isFineTuneModeOn())
        return;

    session.playReference();
    updateButtons();
}

void TransportControls::stopNoise()
{
    session.stop();
    updateButtons();
}

void TransportControls::fineTuneModeEntered()
{
    session.fineTuneModeEntered();
    updateButtons();
}

// Brings a newly opened window into line with a processor that may already be playing. With no
// noise requested the session is left alone, but the width is still shown.
void TransportControls::takeNoiseStateFromProcessor()
{
    const auto& control = processor.getControlBlock();
    // Relaxed loads are enough, as each value is used by itself and no other data is read on the
    // strength of it.
    const auto requestedMode = control.requestedNoiseMode.load (std::memory_order_relaxed);

    if (requestedMode != NoiseMode::off)
    {
        // No node can be held, nor a guided match go on, in a window that has just opened.
        if (isFineTuneModeOn())
            session.stop();
        else
            session.takeOverPlayingReference();
    }

    // Set silently, since a notification would run bandWidthChanged and stop the sound just taken
    // over.
    bandWidthBox.setSelectedId (itemForWidth (control.bandNoiseWidth.load (std::memory_order_relaxed)), juce::dontSendNotification);
}

BandNoiseWidth TransportControls::getBandNoiseWidth() const
{
    return widthForItem (bandWidthBox.getSelectedId());
}

Ear TransportControls::getSelectedEar() const
{
    return earFromIndex (earBox.getSelectedId() - 1);
}

void TransportControls::showSelectedEar (Ear ear)
{
    earBox.setSelectedId (earIndex (ear) + 1, juce::dontSendNotification);
}

void TransportControls::followDocument (const CurveDocument& document)
{
    // Stored before subscribing because both callbacks dereference it without a null check. The
    // document must outlive the subscription.
    followedDocument = &document;
    documentSubscription = document.subscribe (*this);
}

void TransportControls::commitStatusChanged()
{
    commitButton.setButtonText (followedDocument->getCommitCaption());
}

void TransportControls::documentChanged()
{
    // The ear may have changed under the box (undo, a restored project, linking the ears).
    const auto ear = followedDocument->getSelectedEar();
    // The silent update does not trigger the box's own change handler, so the processor is told of
    // the ear directly below.
    showSelectedEar (ear);
    processor.setSelectedEar (ear);
}

void TransportControls::resetNoiseControls()
{
    // Without a notification bandWidthChanged does not run, so noise that is playing goes on; that
    // is also why the width is sent by hand below.
    bandWidthBox.setSelectedId (1, juce::dontSendNotification);
    noiseBox.setSelectedId (1, juce::dontSendNotification);

    // The box now reads "Calibration (Q=1.2)"; the next Play must use that width too.
    processor.setBandNoiseWidth (BandNoiseWidth::calibration);
}

void TransportControls::bandWidthChanged()
{
    // Remembered first, because stopping clears the state that the callback at the end depends on.
    const bool wasPlaying = isNoisePlaying();

    if (wasPlaying)
        stopNoise();

    processor.setBandNoiseWidth (getBandNoiseWidth());
    updateButtons();

    // Called last, so the receiver finds the noise stopped, the new width set and the buttons up
    // to date.
    if (wasPlaying && onNoiseStoppedForWidth != nullptr)
        onNoiseStoppedForWidth();
}

void TransportControls::abButtonClicked (juce::TextButton& button, bool flat)
{
    if (! isFineTuneModeOn())
    {
        // The click has already flipped a toggle. Applying the stored choice again repairs the
        // pair, and since no comparison is possible in this mode, Current ends up lit.
        setCompareFlat (compareFlat);
        return;
    }

    // The pair acts as radio buttons that cannot both be off: clicking the lit one keeps it lit.
    if (! button.getToggleState())
        button.setToggleState (true, juce::dontSendNotification);

    // Sets both toggles again. Clicking a lit Flat switches it off, the check above relights it,
    // and this keeps Flat on and Current off, unless the preference forbids comparing and Current
    // is lit instead.
    setCompareFlat (flat);
}
