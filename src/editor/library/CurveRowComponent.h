#pragma once

#include "editor/library/MiniCurvePreview.h"
#include "editor/library/NameHotspot.h"
#include "editor/look/IconButton.h"

#include "editor/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CurveBrowserComponent;

/** One curve in the library list: its name and modification time, a preview of its curve,
    and buttons to export, rename, duplicate and delete it. The list box reuses a row for
    other curves as it scrolls, so everything shown is set again on each `update`. */
class CurveRowComponent : public juce::Component
{
public:
    explicit CurveRowComponent (CurveBrowserComponent& browser);

    /** Shows `row` of the browser's list, selected or not. */
    void update (int row, bool isSelected);

    int getRowIndex() const noexcept { return rowIndex; }
    bool isRowSelected() const noexcept { return selected; }

    /** The fill behind a selected row, inside its cyan frame. */
    static juce::Colour selectedRowFill() { return Palette::panel.overlaidWith (Palette::accentCyan.withAlpha (0.16f)); }

    /** The bold font, from 12 down to 9.5 in half-pixel steps, in which `name` fits a label
        `labelWidth` wide less 6 pixels of padding (never counted as less than 40). A name
        still too wide at 9.5 is left for the label to cut. */
    static juce::Font fitNameFont (const juce::String& name, float labelWidth);

    /** "Modified: 13 Dec 2026 4:56:25pm". */
    static juce::String modifiedText (juce::Time modified);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    juce::Label& getNameLabel() noexcept { return nameLabel; }
    juce::Label& getInfoLabel() noexcept { return infoLabel; }
    NameHotspot& getNameHotspot() noexcept { return nameHotspot; }
    IconButton& getExportButton() noexcept { return exportButton; }
    IconButton& getRenameButton() noexcept { return renameButton; }
    IconButton& getDuplicateButton() noexcept { return duplicateButton; }
    IconButton& getDeleteButton() noexcept { return deleteButton; }
    MiniCurvePreview& getPreview() noexcept { return preview; }

private:
    void refitName();

    CurveBrowserComponent& browser;
    int rowIndex = -1;
    bool selected = false;

    juce::Label nameLabel;
    juce::Label infoLabel;
    NameHotspot nameHotspot { *this };
    IconButton exportButton { IconButton::exportKind };
    IconButton renameButton { IconButton::renameKind };
    IconButton duplicateButton { IconButton::duplicateKind };
    IconButton deleteButton { IconButton::deleteKind };
    MiniCurvePreview preview;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveRowComponent)
};
