#pragma once

#include "storage/DataRoot.h"
#include "storage/PreferenceHost.h"
#include "storage/Preferences.h"

#include <memory>

/** The preferences of one plug-in instance: properties on the processor's state tree, which
    the host saves with the project, and settings.xml in the data root, which carries them
    from one instance to the next.

    Nothing is cached: every read goes to the processor's current tree, which a host restore
    replaces as a whole. Values from the tree or the file are made safe on every read and
    write: a choice is clamped into its range, and a value that is not a finite number
    ("nan", "inf") counts as the preference's default. Message thread only. */
class PreferenceStore
{
public:
    PreferenceStore (PreferenceHost& host, const DataRoot& root);

    /** For the plug-in's processor: the store keeps its own adapter to it. */
    template <typename Processor, typename = std::enable_if_t<! std::is_base_of_v<PreferenceHost, Processor>>>
    PreferenceStore (Processor& processor, const DataRoot& r)
        : ownedHost (std::make_unique<PreferenceHostFor<Processor>> (processor))
        , host (*ownedHost)
        , root (r)
    {
    }

    /** The tree's value for each key, or the default for keys the tree does not hold. */
    Preferences readPreferences() const;

    /** Editor start-up: copies from settings.xml every preference the tree does not hold yet.
        What the tree already holds (from the project or an earlier editor) wins over the
        file. A missing or unparsable file changes nothing; the root element's name is not
        checked. A file that exists but cannot be read (a pipe, a device, a folder, too
        large, refused by the system) or holds other text is noted in `settingsFileProblem`
        and is then never written over by this store. */
    void importSettingsFile();

    /** Why settings.xml, found at the import, is kept as it is and not saved to; empty when
        it was read, missing or empty. */
    const juce::String& settingsFileProblem() const noexcept { return settingsProblem; }

    /** Why the last `saveSettingsFile` wrote nothing, as a message with the system's cause;
        empty after a save that succeeded. */
    const juce::String& lastSaveProblem() const noexcept { return saveProblem; }

    /** Writes all 21 preferences onto the tree, booleans as booleans and choices as integers
        clamped into their ranges. */
    void writePreferences (const Preferences& preferences);

    /** Writes settings.xml ("SonvelSettings", one attribute per preference the tree holds),
        creating the folder when missing; through a link, to the file it leads to. Returns
        false, with the reason in `lastSaveProblem`, when the file could not be written or
        must not be: it could not be read, or is a link that leads to no file. */
    bool saveSettingsFile() const;

    /** Hands the audition mode, boost and duck preferences to the processor, as the editor
        does when it is built. */
    void handAuditionPreferencesToProcessor() const;

    /** What applying preferences chosen in the Settings dialog does outside the editor's own
        widgets: writes them onto the tree, saves settings.xml, turns the A/B comparison back
        to the corrected sound when it is switched off, and hands the audition preferences to
        the processor. The editor then pulls the working curve inside the new correction limit,
        clears its own A/B state and refreshes itself. Returns whether settings.xml was
        written. */
    bool applyPreferences (const Preferences& chosen);

    juce::File getSettingsFile() const;

    static constexpr const char* kSettingsRootName = "SonvelSettings";

private:
    juce::ValueTree& state() const;

    std::unique_ptr<PreferenceHost> ownedHost;
    PreferenceHost& host;
    DataRoot root;
    juce::String settingsProblem;
    mutable juce::String saveProblem;
};
