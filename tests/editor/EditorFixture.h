#pragma once

#include "editor/window/ZadaruzorOvovadidedAudioProcessorEditor.h"
#include "engine/ParameterIds.h"
#include "support/MessagePump.h"
#include "support/ProcessorHarness.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <optional>

/** A prepared processor with its editor open on the (virtual) desktop, as a host shows it,
    and the library in a temporary folder. Widgets are found by their component IDs and
    driven through their own public calls: a click is Button::triggerClick delivered by the
    message loop, so disabled buttons ignore it exactly as they ignore the mouse. */
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The start-up splash would cover the window for its first 2.45 s and hold back the
        // start-up chooser; suites that are about the splash switch it back on.
        setPreference ("prefShowStartupAnim", false);
        openEditor();
    }

    void TearDown() override
    {
        closeEditor();
        dismissAlertWindows();
    }

    void openEditor()
    {
        editor = std::make_unique<ZadaruzorOvovadidedAudioProcessorEditor> (*harness, DataRoot (root.getChild ("Sonvel")));
        editor->addToDesktop (0);
        editor->setVisible (true);
        testutils::pumpPendingMessages();

        // A window without a curve offers the start-up chooser, which would hold the modal
        // focus; these tests work the window itself, as after "Cancel". The chooser waits
        // for the window to be on screen, so it may come a timer tick later.
        testutils::pumpMessagesUntil ([this] { return ! editor->isStartupChooserPending(); }, 2000);
        dismissAlertWindows();
    }

    void closeEditor()
    {
        if (editor == nullptr)
            return;

        harness->editorBeingDeleted (editor.get());
        editor.reset();
        testutils::pumpPendingMessages();
    }

    template <typename ComponentType>
    ComponentType& widget (const juce::String& componentId)
    {
        auto* found = dynamic_cast<ComponentType*> (editor->findChildWithID (componentId));

        if (found == nullptr)
            throw std::runtime_error ("no widget " + componentId.toStdString());

        return *found;
    }

    juce::Button& button (const juce::String& componentId) { return widget<juce::Button> (componentId); }
    juce::ComboBox& comboBox (const juce::String& componentId) { return widget<juce::ComboBox> (componentId); }

    void click (const juce::String& componentId)
    {
        button (componentId).triggerClick();
        testutils::pumpPendingMessages();
    }

    /** Waits until the window's 10 Hz timer has laid the window out for the current mode:
        the calibration controls show exactly while fine-tune mode is off. Waiting for the
        condition rather than a fixed time keeps a loaded machine from failing the test. */
    void waitForModeLayout()
    {
        const auto laidOut = testutils::pumpMessagesUntil ([this] { return widget<juce::Component> ("playReferenceButton").isVisible() != editor->isFineTuneModeOn(); });
        ASSERT_TRUE (laidOut) << "the window never laid itself out for the mode";
    }

    const ControlBlock& control() { return harness->getControlBlock(); }
    NoiseMode requestedNoiseMode() { return control().requestedNoiseMode.load(); }

    void setPreference (const char* key, const juce::var& value)
    {
        harness->getValueTreeState().state.setProperty (key, value, nullptr);
    }

    CurveDocument& document() { return editor->getDocument(); }

    /** Opens a library curve the way the curve operations do: the document names the files,
        the snapshots hold what the file holds, and then the values are applied. */
    void openCurve (const juce::String& name, const BandGains& gains, float masterGain = 0.75f, std::optional<CalibrationStats> record = {})
    {
        auto& doc = document();
        const CurveDocument::CurveValues values { gains, masterGain, {} };
        const auto statistics = record.value_or (doc.getStatistics());
        const auto earStatistics = doc.getEarStatistics();
        doc.openCurve ({ name, curveFile (name), autosaveFile (name) }, values, values, statistics, earStatistics);
        doc.applyCurveValues (gains, masterGain);
    }

    juce::File curvesFolder() { return root.getChild ("Sonvel/Curves"); }
    juce::File curveFile (const juce::String& name) { return curvesFolder().getChildFile (name + ".svcurve"); }
    juce::File autosaveFile (const juce::String& name) { return curvesFolder().getChildFile (name + ".autosave"); }

    /** The alert window in front, if one is showing. */
    static juce::AlertWindow* frontAlertWindow()
    {
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    static void dismissAlertWindows()
    {
        while (auto* alert = frontAlertWindow())
        {
            alert->exitModalState (0);
            testutils::pumpPendingMessages();
        }
    }

    TemporaryFolder root;
    testutils::ProcessorHarness harness;
    std::unique_ptr<ZadaruzorOvovadidedAudioProcessorEditor> editor;
};
