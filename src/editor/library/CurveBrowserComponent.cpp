#include "editor/library/CurveBrowserComponent.h"

#include "editor/library/CurveRowComponent.h"
#include "storage/CurveFile.h"
#include "storage/CurveLibrary.h"

#include <algorithm>

namespace
{
constexpr int margin = 10;
constexpr int buttonRowHeight = 32;
constexpr int buttonWidth = 80;
constexpr int gap = 8;
} // namespace

CurveBrowserComponent::CurveBrowserComponent (Context browserContext)
    : context (std::move (browserContext))
{
    entries.entries = CurveLibrary (context.dataRoot).listLibraryCurves();
    entries.onChange = [this] { entriesChanged(); };

    listBox.setRowHeight (rowHeight);
    addAndMakeVisible (listBox);

    openButton.onClick = [this] { openSelectedRow(); };
    cancelButton.onClick = [this] { close(); };
    addAndMakeVisible (openButton);
    addAndMakeVisible (cancelButton);
}

CurveBrowserComponent::~CurveBrowserComponent() = default;

//==============================================================================
void CurveBrowserComponent::selectRow (int row)
{
    listBox.selectRow (row, false, true);
}

void CurveBrowserComponent::openRow (int row)
{
    auto* entry = entries.getEntry (row);

    if (entry == nullptr)
        return;

    const auto file = entry->file;
    const auto openCurve = context.openCurve;

    // The library goes as the open starts: a recovery question the open may ask must not sit
    // in front of a list the user is done with. Closing only ends the window's modal state;
    // it is deleted later, so this object is still whole for the open.
    close();

    if (openCurve != nullptr)
        openCurve (file);
}

void CurveBrowserComponent::exportRow (int row)
{
    auto* entry = entries.getEntry (row);

    if (entry == nullptr)
        return;

    loadCurveEntry (*entry);

    // The list keeps one set of values per curve; a per-ear curve's ears are in its file.
    auto curve = EarGains::linked (entry->gains);
    juce::String ignoredName;
    float ignoredMaster = 0.0f;
    readCurveEars (entry->file, ignoredName, curve, ignoredMaster);

    if (context.exportCurve != nullptr)
        context.exportCurve (entry->name, curve);
}

void CurveBrowserComponent::renameRow (int row)
{
    if (context.renameCurve != nullptr)
        context.renameCurve (entries, row);
}

void CurveBrowserComponent::duplicateRow (int row)
{
    if (context.duplicateCurve != nullptr)
        context.duplicateCurve (entries, row);
}

void CurveBrowserComponent::deleteRow (int row)
{
    if (context.deleteCurve != nullptr)
        context.deleteCurve (entries, row);
}

void CurveBrowserComponent::openSelectedRow()
{
    openRow (listBox.getSelectedRow());
}

void CurveBrowserComponent::close()
{
    if (onClose != nullptr)
        onClose();
}

void CurveBrowserComponent::entriesChanged()
{
    listBox.updateContent();

    // The selection is a row number; a row added or removed above it would move it onto
    // another curve, so it follows its curve instead.
    if (selectedFile != juce::File())
    {
        const auto& list = entries.entries;
        const auto found = std::find_if (list.begin(), list.end(), [this] (const CurveEntry& e) { return e.file == selectedFile; });

        if (found != list.end() && (int) (found - list.begin()) != listBox.getSelectedRow())
            listBox.selectRow ((int) (found - list.begin()), true, true);
    }

    listBox.repaint();
}

//==============================================================================
void CurveBrowserComponent::resized()
{
    auto area = getLocalBounds().reduced (margin);

    auto buttonRow = area.removeFromBottom (buttonRowHeight);
    openButton.setBounds (buttonRow.removeFromRight (buttonWidth));
    buttonRow.removeFromRight (gap);
    cancelButton.setBounds (buttonRow.removeFromRight (buttonWidth));

    area.removeFromBottom (gap);
    listBox.setBounds (area);
}

int CurveBrowserComponent::getNumRows()
{
    return (int) entries.entries.size();
}

void CurveBrowserComponent::paintListBoxItem (int, juce::Graphics&, int, int, bool)
{
    // Every row is a CurveRowComponent, which draws itself.
}

juce::Component* CurveBrowserComponent::refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existingComponentToUpdate)
{
    // The list box also asks for the empty rows below the last curve. They get no component:
    // one reused from a curve that was just deleted would go on showing it, buttons and all.
    if (entries.getEntry (rowNumber) == nullptr)
    {
        delete existingComponentToUpdate;
        return nullptr;
    }

    auto* row = dynamic_cast<CurveRowComponent*> (existingComponentToUpdate);

    if (row == nullptr)
    {
        delete existingComponentToUpdate;
        row = new CurveRowComponent (*this);
    }

    const auto wasLoaded = entries.getEntry (rowNumber)->loaded;
    row->update (rowNumber, isRowSelected);

    // Names are read from the files as rows first show. A name read just now that differs
    // from its file's stem may match a row already shown, which must then show its file name
    // too; once per curve, so the refresh cannot repeat itself.
    const auto* entry = entries.getEntry (rowNumber);

    if (! wasLoaded && entry->loaded && entry->name != entry->file.getFileNameWithoutExtension())
        triggerAsyncUpdate();

    return row;
}

void CurveBrowserComponent::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    listBox.selectRow (row);
}

void CurveBrowserComponent::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    openRow (row);
}

void CurveBrowserComponent::handleAsyncUpdate()
{
    listBox.updateContent();
    listBox.repaint();
}

void CurveBrowserComponent::returnKeyPressed (int lastRowSelected)
{
    openRow (lastRowSelected);
}

void CurveBrowserComponent::selectedRowsChanged (int lastRowSelected)
{
    const auto* entry = entries.getEntry (lastRowSelected);
    selectedFile = entry != nullptr ? entry->file : juce::File();
    repaint();
}
