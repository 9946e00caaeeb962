#include "editor/commands/CurveCommands.h"

#include "editor/commands/CommandDialogs.h"
#include "engine/ZadaruzorOvovadidedAudioProcessor.h"
#include "storage/Preferences.h"

using namespace CommandDialogs;

void CurveCommands::reopenCurveOrOfferChooser()
{
    // Both lookups accept only existing files directly inside the Curves folder: a project or
    // a list file from elsewhere must never point a later save outside the library.
    // A curve that cannot be opened has said why; the chooser still follows, so the window
    // does not start without a curve and without a way on.
    const auto opened = [this] { return window.getDocument().hasActiveCurve() || recoveryPrompt != nullptr; };

    if (const auto projectCurve = library.findProjectCurve (window.getProcessor().getValueTreeState().state))
    {
        openCurveFile (*projectCurve);

        if (opened())
            return;
    }

    if (window.readPreferences().prefLoadLastCurve)
    {
        if (const auto lastCurve = library.findLastActiveCurve())
        {
            openCurveFile (*lastCurve);

            if (opened())
                return;
        }
    }

    if (curveDialog != nullptr)
        return;

    curveDialog = makeDialog ("Sonvel", "Choose a curve to begin:", juce::MessageBoxIconType::InfoIcon);
    curveDialog->addButton ("New Curve", 1, returnKey);
    curveDialog->addButton ("Open Existing", 2);
    curveDialog->addButton ("Cancel", 0, escapeKey);

    runCurveDialog ([this] (int result, juce::AlertWindow&) { runChooserAction (result); });
}

void CurveCommands::runChooserAction (int result)
{
    if (result == 1)
        newCurve();
    else if (result == 2)
        window.promptOpenCurve();
}
