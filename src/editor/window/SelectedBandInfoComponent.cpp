/*
 * Shows one band's readout in a rounded panel and runs the row of buttons at its right. Setters
 * compare new values with the stored ones and repaint on a difference; paint then works from the
 * stored values alone. Once a document is followed, its notifications lead to showBand, which
 * passes ear, gain and confidence through those setters. Buttons change nothing here but call the
 * std::function callbacks, which may be left empty. Call showGuided before showVerification when
 * updating both, because the second builds on the match state stored by the first.
 */
#include "editor/window/SelectedBandInfoComponent.h"

#include "editor/look/DisplayTexts.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"

#include <algorithm>
#include <cmath>

SelectedBandInfoComponent::SelectedBandInfoComponent()
{
    setTooltip ("Selected band information.\nDouble-click a node to reset.\nFine Tune: use Audition to focus on the selected band.");

    auditionButton.setComponentID ("auditionButton");
    // Makes onClick fire on the press instead of the release, which is what lets a hold start the
    // audition.
    auditionButton.setTriggeredOnMouseDown (true);
    auditionButton.setTooltip ("Fine Tune: press and hold to audition the selected band (ducks the mix and overlays the band).");

    auditionButton.onClick = [this] {
        if (auditionButton.isVisible() && onAuditionStart != nullptr)
            onAuditionStart (bandIndex);
    };

    // Releasing the button or sliding off it leaves the "down" state, which ends the audition.
    auditionButton.onStateChange = [this] {
        // A change to any state other than down reports an end, even when the pointer merely moves
        // over the button. The receiver must accept an end with no audition running.
        if (auditionButton.getState() != juce::Button::buttonDown && onAuditionEnd != nullptr)
            onAuditionEnd();
    };

    // A button that fires on mouse-down stays "down" while the mouse is dragged off it, so
    // sliding off is watched here: it ends the audition just as releasing does.
    auditionButton.addMouseListener (this, false);

    // Added hidden, and nothing in this class shows it; outside code does that through
    // getAuditionButton.
    addChildComponent (auditionButton);

    // The table holds references, so the loop below sets up the member buttons themselves.
    // Components cannot be copied.
    const struct
    {
        juce::TextButton& button;
        const char* id;
        const char* tip;
    } guidedButtons[] = {
        { preciseButton, "guidedPreciseButton", "Guided calibration, Precise: every band matched three times, blind, from random starts (about 25 minutes)." },
        { quickButton, "guidedQuickButton", "Guided calibration, Quick: every band matched once, blind, from a random start (about 8 minutes)." },
        { resumeButton, "guidedResumeButton", "Resume the guided session this curve was left in." },
        { louderButton, "guidedLouderButton", "The band sounded louder than the reference: one step down." },
        { softerButton, "guidedSofterButton", "The band sounded softer than the reference: one step up." },
        { sameButton, "guidedSameButton", "The band sounded as loud as the reference: keep this match (Return)." },
        { verifyButton, "guidedVerifyButton", "Verify the calibration: each band plays through the correction against the reference (a chained band against its anchor band, corrected too); say whether it sounds louder, softer or the same." },
        { rematchButton, "guidedRematchButton", "This band failed its check: match it again now, blind." },
    };

    for (const auto& b : guidedButtons)
    {
        b.button.setComponentID (b.id);
        b.button.setTooltip (b.tip);
        addChildComponent (b.button);
    }

    preciseButton.onClick = [this] { if (onGuidedStart != nullptr) onGuidedStart (true); };
    quickButton.onClick = [this] { if (onGuidedStart != nullptr) onGuidedStart (false); };
    resumeButton.onClick = [this] { if (onGuidedResume != nullptr) onGuidedResume(); };
    // A guided match and a verification check share these three buttons and this callback. The
    // answer does not say which of the two is running, so the receiver has to know.
    louderButton.onClick = [this] { if (onGuidedAnswer != nullptr) onGuidedAnswer (0); };
    softerButton.onClick = [this] { if (onGuidedAnswer != nullptr) onGuidedAnswer (1); };
    sameButton.onClick = [this] { if (onGuidedAnswer != nullptr) onGuidedAnswer (2); };
    verifyButton.onClick = [this] { if (onVerify != nullptr) onVerify(); };
    rematchButton.onClick = [this] { if (onRematch != nullptr) onRematch(); };
}

// The start buttons and the answer pad exclude each other: `matching` hides the first group and
// shows the second, whatever `offerStart` says.
void SelectedBandInfoComponent::showGuided (bool offerStart, bool canResume, bool matching, int matchesLeft)
{
    preciseButton.setVisible (offerStart && ! matching);
    quickButton.setVisible (offerStart && ! matching);
    resumeButton.setVisible (offerStart && ! matching && canResume);

    // This hides the pad during a verification check too. showVerification has to follow, as it
    // shows the pad for either case.
    for (auto* b : { &louderButton, &softerButton, &sameButton })
        b->setVisible (matching);

    if (matching != guidedMatch || matchesLeft != guidedMatchesLeft)
    {
        guidedMatch = matching;
        guidedMatchesLeft = matchesLeft;
        repaint();
    }

    // Buttons can appear or vanish without the two stored values changing, and the row is packed
    // from the visible ones, so the layout runs on each call.
    resized();
}

// Reads `guidedMatch` as showGuided last left it. Verify and Re-match stay hidden during a match
// or a check, and Re-match also needs both a failed band and `offerVerify`.
void SelectedBandInfoComponent::showVerification (bool offerVerify, bool checking, int left, float residualDb, bool failed)
{
    verifyButton.setVisible (offerVerify && ! checking && ! guidedMatch);
    rematchButton.setVisible (failed && ! checking && ! guidedMatch && offerVerify);

    for (auto* b : { &louderButton, &softerButton, &sameButton })
        b->setVisible (guidedMatch || checking);

    // NaN never equals itself, so "no residual" before and after needs its own test; without it
    // each such call would repaint. If just one side is NaN, the difference is NaN, the comparison
    // fails and the change is taken.
    const bool sameResidual = (std::isnan (residualDb) && std::isnan (residual)) || std::abs (residualDb - residual) < 0.001f;

    if (checking != verifying || left != checksLeft || ! sameResidual || failed != residualFailed)
    {
        verifying = checking;
        checksLeft = left;
        residual = residualDb;
        residualFailed = failed;
        repaint();
    }

    resized();
}

void SelectedBandInfoComponent::setConfidence (float confidenceDb)
{
    // Negative values and NaN all become -1, so that two ways of saying "none" compare as equal.
    // Zero remains a real confidence and is drawn.
    const auto value = confidenceDb >= 0.0f ? confidenceDb : -1.0f;

    if (std::abs (value - confidence) < 0.001f)
        return;

    confidence = value;
    repaint();
}

void SelectedBandInfoComponent::setComparison (int comparisonBand, float chainErrorDb)
{
    // Band 0 is a valid comparison band, so -1 stands for none.
    const int band = comparisonBand >= 0 ? comparisonBand : -1;

    if (band == comparison && std::abs (chainErrorDb - chainError) < 0.01f)
        return;

    comparison = band;
    chainError = chainErrorDb;
    repaint();
}

void SelectedBandInfoComponent::mouseDrag (const juce::MouseEvent& e)
{
    // The listener is registered on the button, so the position is relative to the button; drags
    // on the panel itself are filtered out by the event component. While the mouse moves outside,
    // each drag event reports the end again, so onAuditionEnd must tolerate repeats.
    if (e.eventComponent == &auditionButton && ! auditionButton.getLocalBounds().contains (e.getPosition()) && onAuditionEnd != nullptr)
        onAuditionEnd();
}

bool SelectedBandInfoComponent::setBandInfo (int band, double frequencyHz, float gainDb)
{
    // The comparison is with the last stored values, not the last ones passed, so small steps add
    // up. From a stored 0 dB, calls with 0.0004 and 0.0008 are ignored, and 0.0012 is stored and
    // painted.
    if (band == bandIndex && std::abs (frequencyHz - bandFrequencyHz) < 0.01 && std::abs (gainDb - bandGainDb) < 0.001f)
        return false;

    bandIndex = band;
    bandFrequencyHz = frequencyHz;
    bandGainDb = gainDb;
    repaint();
    return true;
}

void SelectedBandInfoComponent::followDocument (const CurveDocument& document)
{
    // Just the address is kept, so the document must stay alive while it is followed. It is set
    // before subscribing so that a notification finds it in place.
    followedDocument = &document;
    documentSubscription = document.subscribe (*this);
}

void SelectedBandInfoComponent::bandValueChanged (int band)
{
    // It runs on every band edit; only the shown band matters here.
    if (band == bandIndex)
        showBand (band);
}

void SelectedBandInfoComponent::showBand (int band)
{
    if (followedDocument == nullptr)
        return;

    const auto& document = *followedDocument;
    const auto b = clampBand (band);
    const auto ear = document.getSelectedEar();
    // The leading `::` is needed because the member `earName` hides the free function of that
    // name. The name is left empty when the ears are linked or both are selected, and paint then
    // omits it.
    setEarName (document.getWorkingEars().perEar && ear != Ear::both ? ::earName (ear) : juce::String());
    setBandInfo (b, bandCentreFrequency (b), document.shownBandValue (b));
    setConfidence (document.activeStatistics().guided.confidence (b));
}

void SelectedBandInfoComponent::setEarName (const juce::String& name)
{
    if (name == earName)
        return;

    earName = name;
    repaint();
}

void SelectedBandInfoComponent::resized()
{
    auto area = getLocalBounds().reduced (10, 8);
    auto top = area.removeFromTop (std::min (18, area.getHeight()));
    // Audition and the guided buttons start from the same right edge, so this layout relies on the
    // two groups not being shown together.
    auditionButton.setBounds (top.withLeft (top.getRight() - std::min (86, top.getWidth())));

    // The guided buttons, right-aligned in the top row, each 64 wide.
    auto row = top;

    // Listed from right to left, and hidden buttons take no space. In a panel 400 wide the row
    // ends at 390: a visible Verify spans 326 to 390, and Resume next to it 258 to 322.
    for (auto* b : { &rematchButton, &verifyButton, &resumeButton, &quickButton, &preciseButton, &sameButton, &softerButton, &louderButton })
    {
        if (! b->isVisible())
            continue;

        b->setBounds (row.removeFromRight (std::min (64, row.getWidth())));
        row.removeFromRight (std::min (4, row.getWidth()));
    }
}

int SelectedBandInfoComponent::rightButtonsWidth() const
{
    // Must agree with the sizes in resized: 86 for Audition plus 8 of clearance, and 64 plus a gap
    // of 4 for each other button.
    int width = auditionButton.isVisible() ? 94 : 0;

    for (auto* b : { &rematchButton, &verifyButton, &resumeButton, &quickButton, &preciseButton, &sameButton, &softerButton, &louderButton })
        if (b->isVisible())
            width += 68;

    return width;
}

void SelectedBandInfoComponent::paint (juce::Graphics& g)
{
    constexpr float corner = 8.0f;
    const auto bounds = getLocalBounds();

    g.setColour (Palette::panel.withAlpha (0.92f));
    g.fillRoundedRectangle (bounds.toFloat(), corner);

    g.setColour (Palette::outline);
    // The half-pixel inset keeps the one-pixel stroke, which is centred on its path, inside the
    // bounds.
    g.drawRoundedRectangle ({ 0.5f, 0.5f, (float) std::max (0, bounds.getWidth() - 1), (float) std::max (0, bounds.getHeight() - 1) }, corner, 1.0f);

    auto content = juce::Rectangle<int> (bounds.getX() + 12, bounds.getY() + 8, std::max (0, bounds.getWidth() - 24), std::max (0, bounds.getHeight() - 16));

    auto row = content.removeFromTop (18);

    // Keeps the text clear of the buttons. In a panel 600 wide with the answer pad shown, 600 - 24
    // - 204 leaves 372; number, frequency and label take 220, so 152 remain for the value.
    row.setWidth (std::max (0, row.getWidth() - rightButtonsWidth()));

    const auto draw = [&g] (const juce::String& text, juce::Rectangle<int> area, juce::Colour colour, float height) {
        g.setColour (colour);
        g.setFont (makeFont (height, true));
        g.drawFittedText (text, area, juce::Justification::centredLeft, 1);
    };

    draw ("Band " + juce::String (bandIndex + 1), row.removeFromLeft (90), Palette::text, 12.0f);
    draw (juce::String (std::lround (bandFrequencyHz)) + " Hz", row.removeFromLeft (90), Palette::textDim, 11.0f);
    draw ("Gain", row.removeFromLeft (std::min (40, row.getWidth())), Palette::textDim, 10.0f);

    // A blind match shows no number, nor does a check under way.
    if (guidedMatch || verifying)
    {
        draw ("hidden", row, Palette::textDim, 12.0f);
    }
    else
    {
        // Each piece is cut from the left of what remains, so the order here is the order on
        // screen and the residual gets the rest.
        draw (formatGainText (bandGainDb), row.removeFromLeft (std::min (70, row.getWidth())), gainTextColour (bandGainDb), 13.5f);

        if (confidence >= 0.0f)
            draw (guidedBandConfidenceText (confidence), row.removeFromLeft (std::min (64, row.getWidth())), Palette::accentCyan, 11.0f);

        if (! std::isnan (residual))
            draw ("Residual " + formatGainText (residual), row, residualFailed ? Palette::accentAmber : Palette::textDim, 10.5f);
    }

    auto hintRow = content.removeFromTop (16);

    // A chained band is matched against its anchor band, not the reference, and its value carries
    // the anchor's error as well as its own.
    const auto chained = comparison >= 0 ? "Against band " + juce::String (comparison + 1) + ", not the reference (chained, about +/-" + formatDecibels (chainError) + " dB)" : juce::String();

    // The check is tested first, so its hint wins if a match is flagged as well.
    if (verifying)
    {
        draw ("Verify: through the correction, louder, softer or the same? Up/Down, Return, Esc. " + juce::String (checksLeft) + " left",
              hintRow,
              Palette::textDim.withAlpha (0.9f),
              10.0f);
        return;
    }

    if (guidedMatch)
    {
        draw ((comparison >= 0 ? "Against band " + juce::String (comparison + 1) + ". " : juce::String()) + "Guided match: Up/Down 0.5 dB (Shift 0.1), Return confirms, Esc leaves. " + juce::String (guidedMatchesLeft) + " left",
              hintRow,
              Palette::textDim.withAlpha (0.9f),
              10.0f);
        return;
    }

    if (earName.isNotEmpty())
    {
        // The colour depends on the wording: a name that does not begin with "Left" gets the right
        // ear's colour.
        const auto colour = earName.startsWith ("Left") ? Palette::earLeft : Palette::earRight;
        draw (earName, hintRow.removeFromLeft (70), colour, 11.0f);
    }

    if (chained.isNotEmpty())
        draw (chained, hintRow, Palette::accentAmber.withAlpha (0.9f), 10.0f);
    else
        draw ("Double-click node to reset", hintRow, Palette::textDim.withAlpha (0.9f), 10.0f);
}
