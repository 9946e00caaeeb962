#pragma once

#include <juce_core/juce_core.h>

/** The per-user product folder ("Sonvel" under the application-data folder) that holds the
    curve library, its two list files, the exports and settings.xml.

    Everything the plug-in writes is built from one of these, so a test hands in a temporary
    folder and nothing it does can reach the real user's files. */
class DataRoot
{
public:
    /** A root at `productFolder`, which need not exist yet. */
    explicit DataRoot (const juce::File& productFolder);

    /** The product's own root: "Sonvel" inside the user's application-data folder. */
    static DataRoot forCurrentUser();

    /** The product folder itself; not created by asking. */
    const juce::File& getFolder() const noexcept { return folder; }

    /** A file or folder directly inside the product folder. `name` must be one of the
        program's own fixed names, never text from outside. */
    juce::File getChild (const juce::String& name) const;

    /** Creates the product folder with its parents when nothing exists at its path; true
        when it is a folder afterwards. */
    bool createFolderIfMissing() const;

    static constexpr const char* kProductFolderName = "Sonvel";

private:
    juce::File folder;
};
