#pragma once

#include "curve/EarGains.h"
#include "editor/library/CurveEntryList.h"
#include "engine/BandLayout.h"
#include "storage/DataRoot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The content of the "Curve Library" window: every curve in the library, newest first, one
    52-pixel row each, with "Open" and "Cancel" below.

    The library is listed once, when the window opens. The row operations (rename, duplicate,
    delete) change the list in place and it refreshes; files added behind its back show the
    next time the window opens. */
class CurveBrowserComponent : public juce::Component,
                              public juce::ListBoxModel,
                              private juce::AsyncUpdater
{
public:
    /** Where the library is, and what the rows' actions do outside this window. */
    struct Context
    {
        DataRoot dataRoot;

        /** The same switch as the graph's help: people who have turned the hints off get none. */
        std::function<bool()> showsTooltips;

        std::function<void (const juce::File& curveFile)> openCurve;
        std::function<void (const juce::String& curveName, const EarGains& curve)> exportCurve;

        /** The row operations act on the list in place, so they get the list and the row. */
        std::function<void (CurveEntryList&, int row)> renameCurve;
        std::function<void (CurveEntryList&, int row)> duplicateCurve;
        std::function<void (CurveEntryList&, int row)> deleteCurve;
    };

    explicit CurveBrowserComponent (Context context);
    ~CurveBrowserComponent() override;

    /** Set by the window: closes it. */
    std::function<void()> onClose;

    //==============================================================================
    // What the rows' gestures and buttons do with row `row`.
    void selectRow (int row);
    void openRow (int row);
    void exportRow (int row);
    void renameRow (int row);
    void duplicateRow (int row);
    void deleteRow (int row);

    /** "Open": the selected curve, if any; with nothing selected the window stays open. */
    void openSelectedRow();

    //==============================================================================
    bool showsTooltips() const { return context.showsTooltips != nullptr && context.showsTooltips(); }
    CurveEntryList& getEntryList() noexcept { return entries; }
    juce::ListBox& getListBox() noexcept { return listBox; }
    juce::TextButton& getOpenButton() noexcept { return openButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    //==============================================================================
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existingComponentToUpdate) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    /** Return opens the selected curve, as a double-click does: the list is usable from the
        keyboard (arrow keys select, Return opens, Escape closes the window). */
    void returnKeyPressed (int lastRowSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    static constexpr int rowHeight = 52;

private:
    void handleAsyncUpdate() override;
    void entriesChanged();
    void close();

    Context context;
    CurveEntryList entries;
    juce::ListBox listBox { "curves", this };
    juce::File selectedFile; // the curve of the selected row
    juce::TextButton openButton { "Open" };
    juce::TextButton cancelButton { "Cancel" };

    // The plug-in window's tooltip window serves only the plug-in window; this one sits on
    // the desktop in a window of its own.
    juce::TooltipWindow tooltipWindow { this, 700 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveBrowserComponent)
};
