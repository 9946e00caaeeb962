/*
 * Decides when a newly built window may show its start-up dialogs, and owns the way into the
 * library window. `run` either goes ahead or leaves a pending flag, which `tick` and `splashEnded`
 * pick up to call it again. The actual work on curves is passed on to the curve commands, from
 * start-up as well as from the library's rows.
 */
#include "editor/window/CurveOpeningFlow.h"

#include "editor/dialogs/SonvelAlertWindow.h"

CurveOpeningFlow::CurveOpeningFlow (juce::Component& pluginWindow,
                                    const DataRoot& root,
                                    PreferenceStore& preferenceStore,
                                    const CurveDocument& curveDocument,
                                    const WindowOverlays& windowOverlays,
                                    CurveCommands& curveCommands,
                                    std::function<void (const juce::String&, const EarGains&)> showExportWindow)
    : window (pluginWindow)
    , dataRoot (root)
    , preferences (preferenceStore)
    , document (curveDocument)
    , overlays (windowOverlays)
    , commands (curveCommands)
    , showExport (std::move (showExportWindow))
{
}

void CurveOpeningFlow::run()
{
    if (overlays.isSplashShowing() || ! isOnScreen())
    {
        chooserPending = true;
        return;
    }

    // Comes before the check for an active curve, so the problem is told even when there is
    // nothing to reopen.
    if (preferences.settingsFileProblem().isNotEmpty())
        showPreferenceProblem ("Preferences Not Read",
                               preferences.settingsFileProblem()
                                   + "\n\nThe preferences this project holds apply, and the defaults for the rest. Sonvel leaves the file as it is, so changed preferences are kept in this project only until the file can be read again.");

    if (document.hasActiveCurve())
        return;

    commands.reopenCurveOrOfferChooser();
}

void CurveOpeningFlow::tick()
{
    if (chooserPending && isOnScreen() && ! overlays.isSplashShowing())
    {
        // Cleared before the call, because `run` sets it again if it still has to wait.
        chooserPending = false;
        run();
    }
}

void CurveOpeningFlow::splashEnded()
{
    // The window may still be off screen here; `run` then marks itself pending again and a later
    // tick finishes the job.
    if (chooserPending)
    {
        chooserPending = false;
        run();
    }
}

void CurveOpeningFlow::showPreferenceProblem (const juce::String& title, const juce::String& message)
{
    // An empty message returns before the flag is set, so it does not use up the one warning this
    // window gives.
    if (preferenceProblemShown || message.isEmpty())
        return;

    preferenceProblemShown = true;
    SonvelAlertWindow::showMessage (&window, juce::MessageBoxIconType::WarningIcon, title, message);
}

void CurveOpeningFlow::openLibrary()
{
    // The pointer turns null when the library window is deleted, so a dismissed library is opened
    // anew.
    if (libraryWindow != nullptr)
    {
        libraryWindow->toFront (true);
        return;
    }

    // The callbacks capture this object, so the library window must not outlive it; `closeLibrary`
    // deletes it. The tooltip preference is read at each call, so a change reaches a library that
    // is already open.
    libraryWindow = CurveLibraryDialogWindow::open ({ dataRoot,
                                                      [this] { return preferences.readPreferences().prefShowNodeTooltips; },
                                                      [this] (const juce::File& file) { commands.openCurveFile (file); },
                                                      [this] (const juce::String& name, const EarGains& curve) { showExport (name, curve); },
                                                      [this] (CurveEntryList& list, int row) { commands.renameCurve (list, row); },
                                                      [this] (CurveEntryList& list, int row) { commands.duplicateCurve (list, row); },
                                                      [this] (CurveEntryList& list, int row) { commands.deleteCurve (list, row); } },
                                                    &window);
}
