#pragma once

// The window with its curve commands over a temporary library, shared by the tests of each
// command source (CurveCommandsTest.cpp and its siblings).

#include "editor/EditorFixture.h"
#include "editor/Screenshots.h"

#include "editor/library/CurveEntryList.h"
#include "editor/look/Palette.h"
#include "storage/CurveFile.h"
#include "support/StoredCurveValues.h"
#include "support/UnusualFiles.h"
#include "support/Watchdog.h"

#include <algorithm>
#include <cstdio>

namespace curvecommands
{
using Editor = ZadaruzorOvovadidedAudioProcessorEditor;

inline CalibrationStats statsWithCommits (int commits)
{
    CalibrationStats stats;
    stats.commitCount = commits;
    stats.bandCalibrated[1] = true;
    return stats;
}

inline BandGains gainsWith (int band, float gain)
{
    BandGains gains {};
    gains[(size_t) band] = gain;
    return gains;
}

using testutils::readValues;

/** The menu's own level as text: "[Header]", "---", "Text >" for a sub-menu, else
    "Text #id" with " (disabled)" when it cannot be chosen. */
inline juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            lines.add ("---");
        else if (item.isSectionHeader)
            lines.add ("[" + item.text + "]");
        else if (item.subMenu != nullptr)
            lines.add (item.text + " >");
        else
            lines.add (item.text + " #" + juce::String (item.itemID) + (item.isEnabled ? "" : " (disabled)"));
    }

    return lines;
}

inline const juce::PopupMenu* subMenuNamed (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().subMenu.get();

    return nullptr;
}

inline juce::Button* dialogButton (juce::AlertWindow& dialog, const juce::String& text)
{
    for (auto* child : dialog.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            if (b->getButtonText() == text)
                return b;

    return nullptr;
}
} // namespace curvecommands

using namespace curvecommands;

/** The window with its curve commands, a library in a temporary folder, and the dialogs
    answered through their own buttons. */
class CurveCommandsTest : public EditorFixture
{
protected:
    CurveCommands& commands() { return editor->getCurveCommands(); }

    /** A fresh window over the same processor, leaving whatever the start-up logic shows.
        What the closed window kept for the next one is dropped, as for a window of a project
        just loaded, so the start-up logic runs from the project alone. */
    void reopenEditor()
    {
        closeEditor();
        dismissAlertWindows();
        harness->takeEditorMemory();
        setPreference ("prefShowStartupAnim", false);

        editor = std::make_unique<Editor> (*harness, DataRoot (root.getChild ("Sonvel")));
        editor->addToDesktop (0);
        editor->setVisible (true);
        testutils::pumpPendingMessages();
    }

    juce::File writeCurve (const juce::String& stem, const BandGains& gains, float masterGain = 0.5f, int commits = 2)
    {
        const auto file = curveFile (stem);
        EXPECT_TRUE (writeCurveFile (file, stem, gains, masterGain, statsWithCommits (commits)));
        return file;
    }

    void writeAutosave (const juce::String& stem, const BandGains& gains, float masterGain = 0.5f, int commits = 5)
    {
        EXPECT_TRUE (writeCurveFile (autosaveFile (stem), stem, gains, masterGain, statsWithCommits (commits)));
    }

    static void press (juce::AlertWindow* dialog, const juce::String& buttonText)
    {
        ASSERT_NE (dialog, nullptr);
        ASSERT_NE (dialogButton (*dialog, buttonText), nullptr) << buttonText;
        dialog->triggerButtonClick (buttonText);
        testutils::pumpPendingMessages();
    }

    static void typeAndPress (juce::AlertWindow* dialog, const juce::String& field, const juce::String& text, const juce::String& buttonText)
    {
        ASSERT_NE (dialog, nullptr);
        ASSERT_NE (dialog->getTextEditor (field), nullptr) << field;
        dialog->getTextEditor (field)->setText (text);
        press (dialog, buttonText);
    }

    static juce::String titleAndMessage (juce::AlertWindow* dialog)
    {
        return dialog == nullptr ? juce::String ("(no dialog)") : dialog->getDescription();
    }

    /** Return as the keyboard delivers it to the dialog's own window: to whatever has the
        focus in it. */
    static void pressReturnAt (juce::AlertWindow* dialog)
    {
        ASSERT_NE (dialog, nullptr);
        ASSERT_NE (dialog->getPeer(), nullptr);
        dialog->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        testutils::pumpPendingMessages();
    }

    float band (int i) { return editor->getDocument().getBandValue (i); }
    float master() { return (float) editor->getMasterGainSlider().getValue(); }

    juce::String lastActiveCurveText() { return root.getChild ("Sonvel/last_active_curve.txt").loadFileAsString(); }
    juce::String stateProperty (const char* key) { return harness->getValueTreeState().state.getProperty (key).toString(); }

    /** The browser's list of the library as it is now. */
    void listLibrary (CurveEntryList& list)
    {
        list.entries = CurveLibrary (DataRoot (root.getChild ("Sonvel"))).listLibraryCurves();
        list.onChange = [this] { ++listChanges; };
    }

    static int rowOf (CurveEntryList& list, const juce::String& fileName)
    {
        for (size_t i = 0; i < list.entries.size(); ++i)
            if (list.entries[i].file.getFileName() == fileName)
                return (int) i;

        ADD_FAILURE() << "no row " << fileName;
        return -1;
    }

    int listChanges = 0;
};
