/*
 * Builds the main menu, the curve picker and the reset and link-ears dialogs, and turns their
 * answers and the keyboard shortcuts into commands. Menu, picker and keys end in the same calls,
 * so saving or undoing behaves alike from each of them. Answers arrive asynchronously as plain
 * numbers, which have a meaning only together with the buttons or item IDs set up beforehand.
 * Saved exports go one step further: their IDs are resolved against the savedExports list that the
 * menu was built from.
 */
#include "editor/commands/CurveCommands.h"

#include "curve/CurveDocument.h"
#include "curve/EditHistory.h"
#include "editor/commands/CommandDialogs.h"
#include "editor/library/SavedExportsMenu.h"
#include "export/ExportFiles.h"
#include "storage/RecentCurveList.h"

using namespace CommandDialogs;

void CurveCommands::resetToFactoryDefaults()
{
    if (resetDialog != nullptr)
        return;

    // Cancel is the default, as for Delete: Return must never wipe a curve.
    resetDialog = makeDialog ("Reset Plugin",
                              "Reset all controls to factory defaults?\n\n"
                              "This sets all 24 bands to 0 dB, clears their calibration marks, and puts the master gain, "
                              "the noise and fine-tune mode back to their defaults. Saved curves and settings are not changed; "
                              "Undo brings the curve back.",
                              juce::MessageBoxIconType::WarningIcon);
    resetDialog->addButton ("Reset", 1);
    resetDialog->addButton ("Cancel", 0, returnKey, escapeKey);

    // The last argument, false, stops JUCE from deleting the dialog when it is dismissed:
    // resetDialog owns it, and the callback releases it. The other dialogs here follow the same
    // pattern.
    resetDialog->enterModalState (true,
                                  modalCallback ([this, safe = SafeWindow (&component())] (int result) {
                                      if (safe == nullptr || resetDialog == nullptr)
                                          return;

                                      // Released for either answer, so that a later request finds
                                      // the slot empty and can ask again.
                                      resetDialog.reset();

                                      if (result == 1)
                                          window.applyFactoryDefaults();
                                  }),
                                  false);
}

void CurveCommands::askHowToLinkEars()
{
    // With the ears already linked there is nothing to choose between. The menu greys its item out
    // in that case, but handleMenuResult calls this without testing it.
    if (linkEarsDialog != nullptr || ! window.getDocument().getWorkingEars().perEar)
        return;

    linkEarsDialog = makeDialog ("Link Ears",
                                 "Use one correction for both ears again?\n\n"
                                 "Choose the values both ears take: the left ear's, the right ear's, or the mean of the two.",
                                 juce::MessageBoxIconType::QuestionIcon);
    linkEarsDialog->addButton ("Left Ear", 1);
    linkEarsDialog->addButton ("Right Ear", 2);
    linkEarsDialog->addButton ("Mean", 3);
    // Escape is the only key bound to a button, so none of the three joins is offered as the
    // default.
    linkEarsDialog->addButton ("Cancel", 0, escapeKey);

    linkEarsDialog->enterModalState (true,
                                     modalCallback ([this, safe = SafeWindow (&component())] (int result) {
                                         if (safe == nullptr || linkEarsDialog == nullptr)
                                             return;

                                         linkEarsDialog.reset();

                                         // Drops Cancel's 0 and leaves 1, 2 or 3, which is why the
                                         // last branch of the choice below can only mean the mean.
                                         if (result < 1 || result > 3)
                                             return;

                                         // One edit, undone like any other.
                                         const auto join = result == 1 ? CurveDocument::EarJoin::left : (result == 2 ? CurveDocument::EarJoin::right : CurveDocument::EarJoin::mean);
                                         window.getEditSteps().recordEdit ([this, join] { window.getDocument().linkEars (join); });
                                     }),
                                     false);
}

//==============================================================================
namespace
{
/** A menu item that shows the key that does the same, as the keyboard handler reads it. */
juce::PopupMenu::Item itemWithShortcut (int itemId, const juce::String& text, bool enabled, const juce::KeyPress& key)
{
    // The key is only displayed here; keyPressed does the work. A shortcut changed in one place
    // has to be changed in the other as well.
    juce::PopupMenu::Item item (text);
    item.setID (itemId).setEnabled (enabled);
    item.shortcutKeyDescription = key.getTextDescriptionWithIcons();
    return item;
}

// JUCE maps commandModifier to Cmd on macOS and to Ctrl elsewhere, so one definition serves both
// the menu text and the key tests.
const auto commandKey = juce::ModifierKeys::commandModifier;
const auto commandShiftKey = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;
} // namespace

juce::PopupMenu CurveCommands::buildFileMenu()
{
    // The enabled states are taken from the document and the history once, at build time. The menu
    // does not follow later changes, so it has to be built anew each time it is shown.
    const auto& document = window.getDocument();
    const auto& history = window.getEditSteps().getHistory();

    juce::PopupMenu menu;
    menu.setLookAndFeel (&component().getLookAndFeel());

    menu.addSectionHeader ("File");
    menu.addItem (newCurveItem, "New Curve");
    menu.addItem (openCurveItem, "Open Curve...");
    menu.addSeparator();
    menu.addItem (itemWithShortcut (saveItem, "Save", document.hasActiveCurve() && document.hasUnsavedChanges(), juce::KeyPress ('s', commandKey, 0)));
    menu.addItem (itemWithShortcut (saveAsItem, "Save As...", true, juce::KeyPress ('s', commandShiftKey, 0)));
    menu.addSeparator();
    menu.addItem (closeCurveItem, "Close Curve", document.hasActiveCurve());
    menu.addSeparator();
    menu.addItem (settingsItem, "Settings...");

    const auto& recent = window.getRecentCurves().recentCurves();

    if (! recent.isEmpty())
    {
        juce::PopupMenu recentMenu;

        // The position in the list is encoded in the ID: the third recent curve gets 40100 + 2 =
        // 40102. The IDs up to lastRecentCurveItem leave room for 100 entries.
        for (int i = 0; i < recent.size(); ++i)
            recentMenu.addItem (firstRecentCurveItem + i, library.recentEntryDisplayName (recent[i]));

        menu.addSubMenu ("Recent Curves", recentMenu);
    }

    menu.addSeparator();
    menu.addSectionHeader ("Edit");
    menu.addItem (itemWithShortcut (undoItem, "Undo", history.canUndo(), juce::KeyPress ('z', commandKey, 0)));
    menu.addItem (itemWithShortcut (redoItem, "Redo", history.canRedo(), juce::KeyPress ('y', commandKey, 0)));
    menu.addSeparator();
    menu.addItem (linkEarsItem, "Link Ears...", document.getWorkingEars().perEar);
    menu.addItem (resetItem, "Reset to factory defaults...");
    menu.addSeparator();
    menu.addSectionHeader ("EQ");
    menu.addItem (exportEqItem, "Export EQ...", document.hasActiveCurve());
    menu.addItem (importEqItem, "Import EQ...");

    // Each build makes a new list instead of refilling the old one, so a menu that is still open
    // keeps the entries its items were numbered from.
    savedExports = std::make_shared<std::vector<EQExportMenuEntry>> (listSavedExports (window.getDataRoot()));
    SavedExportsMenu::addTo (menu, *savedExports);

    menu.addSeparator();
    menu.addItem (aboutItem, "About Sonvel");
    return menu;
}

void CurveCommands::showFileMenu()
{
    auto menu = buildFileMenu();

    // The callback holds its own reference to this menu's export list. Putting it back into
    // savedExports before the result is handled keeps the IDs and the entries matched, even if
    // buildFileMenu has run again since.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (component().findChildWithID ("menuButton")),
                        [this, safe = SafeWindow (&component()), exports = savedExports] (int result) {
                            if (safe == nullptr)
                                return;

                            savedExports = exports;
                            handleMenuResult (result);
                        });
}

void CurveCommands::handleMenuResult (int itemId)
{
    auto& document = window.getDocument();

    // Fixed items return from inside the switch. Any other ID falls through to the recent curves
    // and then to the saved exports.
    switch (itemId)
    {
        case newCurveItem:
            newCurve();
            return;
        case openCurveItem:
            window.promptOpenCurve();
            return;
        case saveItem:
            document.saveCurve();
            return;
        case saveAsItem:
            saveCurveAs();
            return;
        case closeCurveItem:
            closeCurve();
            return;
        case settingsItem:
            window.showSettingsDialog();
            return;
        case aboutItem:
            window.showAbout();
            return;
        case undoItem:
            window.getEditSteps().undo();
            return;
        case redoItem:
            window.getEditSteps().redo();
            return;
        case resetItem:
            resetToFactoryDefaults();
            return;
        case linkEarsItem:
            askHowToLinkEars();
            return;
        case exportEqItem:
            // The item was enabled for the state at build time; the curve may have been closed
            // since, so this is tested again.
            if (document.hasActiveCurve())
                window.showEQExportDialogForCurrentCurve();
            return;
        case importEqItem:
            importEQ();
            return;
        default:
            break;
    }

    // Reverses the numbering from buildFileMenu: 40102 becomes index 2.
    if (itemId >= firstRecentCurveItem && itemId <= lastRecentCurveItem)
    {
        openRecentCurve (itemId - firstRecentCurveItem);
        return;
    }

    // The list is null until a menu has been built, and without it an export ID cannot be
    // resolved.
    if (savedExports == nullptr)
        return;

    const auto exportIndex = SavedExportsMenu::entryIndexForResult (itemId, *savedExports);

    // A negative index means that the ID belongs to no saved export, and nothing happens.
    if (exportIndex >= 0)
        window.showEQExportDialogForFile ((*savedExports)[(size_t) exportIndex].file);
}

void CurveCommands::openRecentCurve (int index)
{
    const auto& recent = window.getRecentCurves().recentCurves();

    // The index comes from a menu built earlier, and the list may have become shorter since then.
    if (! juce::isPositiveAndBelow (index, recent.size()))
        return;

    // An entry for which the library finds no file opens nothing. Otherwise openCurveFile takes
    // over, including its question about unsaved changes.
    if (const auto file = library.findRecentCurve (recent[index]))
        openCurveFile (*file);
}

//==============================================================================
void CurveCommands::showCurvePicker()
{
    if (curvePickerDialog != nullptr)
        return;

    const auto& document = window.getDocument();
    juce::String message;

    if (document.hasActiveCurve())
    {
        message << "Active curve: " << document.getActiveCurveName();

        if (document.hasUnsavedChanges())
            message << "\n(Unsaved changes: permanent save is out of date)";

        message << "\n\nChoose an action:";
    }
    else
    {
        message << "No curve is currently open.\n\nChoose an action:";
    }

    curvePickerDialog = makeDialog ("Curve", message, juce::MessageBoxIconType::NoIcon);
    curvePickerDialog->addButton ("New Curve...", 1);
    curvePickerDialog->addButton ("Open Curve...", 2);
    curvePickerDialog->addButton ("Save", 3);
    curvePickerDialog->addButton ("Save As...", 4);
    curvePickerDialog->addButton ("Close Curve", 5);
    curvePickerDialog->addButton ("Cancel", 0, escapeKey);

    // Buttons are looked up by their label, so these texts must match the ones added above
    // exactly. With no curve open, New Curve, Open Curve and Cancel remain usable.
    for (const auto* text : { "Save", "Save As...", "Close Curve" })
        if (auto* button = findButton (*curvePickerDialog, text))
            button->setEnabled (document.hasActiveCurve());

    curvePickerDialog->enterModalState (true,
                                        modalCallback ([this, safe = SafeWindow (&component())] (int result) {
                                            if (safe == nullptr || curvePickerDialog == nullptr)
                                                return;

                                            // The picker goes before its action runs, so a dialog
                                            // opened by that action does not appear on top of it.
                                            curvePickerDialog.reset();
                                            runCurvePickerAction (result);
                                        }),
                                        false);
}

void CurveCommands::runCurvePickerAction (int result)
{
    // The numbers are the button results assigned in showCurvePicker. Cancel's 0 reaches the
    // default and does nothing.
    switch (result)
    {
        case 1:
            newCurve();
            break;
        case 2:
            window.promptOpenCurve();
            break;
        case 3:
            window.getDocument().saveCurve();
            break;
        case 4:
            saveCurveAs();
            break;
        case 5:
            closeCurve();
            break;
        default:
            break;
    }
}

//==============================================================================
bool CurveCommands::keyPressed (const juce::KeyPress& key)
{
    using juce::KeyPress;

    // Space and Tab count only without modifiers, so Shift+Tab, for example, is not taken here.
    if (! key.getModifiers().isAnyModifierKeyDown()
        && (key.isKeyCode (KeyPress::spaceKey) || key.isKeyCode (KeyPress::tabKey)))
    {
        // Both the mode and the preference must be on. Otherwise false reports the key as unused,
        // leaving Space and Tab to their ordinary roles.
        if (! window.getDocument().isFineTuneModeOn() || ! window.readPreferences().prefEnableFineTuneAB)
            return false;

        window.setCompareFlat (! window.isCompareFlat());
        return true;
    }

    const auto ctrl = commandKey;
    const auto ctrlShift = commandShiftKey;

    // KeyPress equality compares the modifiers too, so Ctrl+Z and Ctrl+Shift+Z stay distinct
    // whatever the order of these tests. Letter case is ignored, and the text character 0 matches
    // any character.
    if (key == KeyPress ('z', ctrl, 0))
    {
        window.getEditSteps().undo();
        return true;
    }

    // Redo answers to two key combinations; the menu shows only the first.
    if (key == KeyPress ('y', ctrl, 0) || key == KeyPress ('z', ctrlShift, 0))
    {
        window.getEditSteps().redo();
        return true;
    }

    if (key == KeyPress ('s', ctrl, 0))
    {
        // Unlike the menu item, the key does not test for an open curve or unsaved changes first;
        // the key counts as handled whatever saveCurve does.
        window.getDocument().saveCurve();
        return true;
    }

    if (key == KeyPress ('s', ctrlShift, 0))
    {
        saveCurveAs();
        return true;
    }

    return false;
}
